// The page's capture mode against the stored reference frames (tests/reference, drawn once by
// the capture tool with Mesa and reviewed by eye): the same moments at the same size, up to what
// two software rasterizers round differently: per engine and moment, the PSNR measured less 3 dB
// (twice the squared error) for a browser update's rounding.
// usage: node fidelity.test.js SITE_FOLDER REFERENCE_FOLDER
'use strict';

const fs = require('fs');
const path = require('path');
const {engine, openPage, psnr, run, check} = require('./lib.js');

const [site, references] = process.argv.slice(2);
// The tiles, the gem, the glow ball, the inverted scream, the urchin and the tube.
const times = [14000, 60000, 120000, 184000, 245000, 285000];
const size = '160x120';
// Measured (dB) at the times above. Chromium draws with SwiftShader, whose one-pixel lines (the
// gem's wire frame, the urchin's spokes) fall elsewhere than Mesa's; Firefox draws with Mesa, as
// the capture tool does.
const measuredDb = {
    chromium: [47, 41, 38, 40, 31, 45],
    firefox: [80, 82, 71, 84, 70, 64],
};
const marginDb = 3;
const minimumDb = Object.fromEntries(times.map((t, i) => [t, measuredDb[engine][i] - marginDb]));

run('web fidelity', site, async (browser, url) => {
    const results = [];
    for (const time of times) {
        const {page, errors} = await openPage(browser, `${url}?capture=${time}&size=${size}`);
        await page.waitForFunction(() => document.title == 'captured',
                                   {timeout: 240000, polling: 250});
        const dataUrl = await page.evaluate(() => window.ostrelCapturedFrame);
        const web = Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64');
        if (process.env.OSTREL_WEB_SHOTS)
            fs.writeFileSync(path.join(process.env.OSTREL_WEB_SHOTS, `capture-${time}.png`), web);
        const desktop = fs.readFileSync(path.join(references, `frame-${time}.png`));
        const db = await psnr(page, web, desktop);
        check(db != -1, `the frame at ${time} ms is not ${size}`);
        check(errors.length == 0, `console errors at ${time} ms: ${JSON.stringify(errors)}`);
        results.push({time, db});
        console.log(`${time} ms: ${db.toFixed(1)} dB`);
        await page.close();
    }
    const failed = results.filter((r) => !(r.db >= minimumDb[r.time]));
    check(failed.length == 0,
          `below the measured PSNR less ${marginDb} dB (${JSON.stringify(minimumDb)}): ` +
              JSON.stringify(failed));
});
