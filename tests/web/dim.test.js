// "Dim flashing lights" in the page: the page's capture mode draws a moment inside a span of the
// dimming table and one far from every span, with the option and without. Inside, every colour
// is the undimmed one times the span's factor; outside, the frames are the same bytes.
// usage: node dim.test.js SITE_FOLDER DIM_SPANS_CPP
'use strict';

const fs = require('fs');
const {openPage, pngDecoder, run, check} = require('./lib.js');

const [site, spansFile] = process.argv.slice(2);
// {fromMs, toMs, level} of each span, as the table lists them.
const spans = [...fs.readFileSync(spansFile, 'utf8').matchAll(/\{(\d+), (\d+), ([\d.]+)f\}/g)]
                  .map((m) => ({fromMs: Number(m[1]), toMs: Number(m[2]), level: Number(m[3])}));
const size = '160x120';
// The show's most flashing seconds, and a calm moment in the glow ball, beyond every span's
// easing (0.3 s before, 1 s after).
const dimmedMs = 204000;
const calmMs = 150000;
const span = spans.find((s) => s.fromMs <= dimmedMs && dimmedMs <= s.toMs);
check(span, `${dimmedMs} ms is in no span of ${spansFile}`);
check(spans.every((s) => calmMs < s.fromMs - 300 || calmMs > s.toMs + 1000),
      `${calmMs} ms is near a span of ${spansFile}`);

async function capture(browser, url, time, dim) {
    const {page, errors} = await openPage(browser, `${url}?capture=${time}&size=${size}&dim=${dim}`);
    await page.waitForFunction(() => document.title == 'captured', {timeout: 240000, polling: 250});
    check(errors.length == 0, `console errors at ${time} ms, dim=${dim}: ${JSON.stringify(errors)}`);
    const decode = await pngDecoder(page);
    const pixels = await page.evaluate(async (decode) => {
        const {data} = await decode(window.ostrelCapturedFrame.split(',')[1]);
        return Array.from(data.filter((_, i) => i % 4 != 3));
    }, decode);
    await page.close();
    return pixels;
}

run('web dim flashes', site, async (browser, url) => {
    const plain = await capture(browser, url, dimmedMs, 0);
    const dimmed = await capture(browser, url, dimmedMs, 1);
    const sum = (values) => values.reduce((a, b) => a + b, 0);
    const ratio = sum(dimmed) / sum(plain);
    // Each colour byte rounds on its own: one step either way.
    const worst = Math.max(...plain.map((v, i) => Math.abs(dimmed[i] - v * span.level)));
    console.log(`${dimmedMs} ms: mean ${(sum(plain) / plain.length).toFixed(1)} -> ` +
                `${(sum(dimmed) / dimmed.length).toFixed(1)}, ratio ${ratio.toFixed(3)} ` +
                `(table ${span.level}), worst byte off by ${worst.toFixed(2)}`);
    check(sum(plain) / plain.length > 20, `the frame at ${dimmedMs} ms is too dark to tell`);
    check(Math.abs(ratio - span.level) < 0.02 && worst <= 1.5,
          `dimmed by ${ratio.toFixed(3)}, worst byte ${worst.toFixed(2)}; the table says ` +
              span.level);
    const calm = await capture(browser, url, calmMs, 0);
    const calmWithOption = await capture(browser, url, calmMs, 1);
    check(sum(calm) / calm.length > 20, `the frame at ${calmMs} ms is too dark to tell`);
    const differing = calm.filter((v, i) => v != calmWithOption[i]).length;
    check(differing == 0, `${differing} bytes differ at ${calmMs} ms with the option`);
});
