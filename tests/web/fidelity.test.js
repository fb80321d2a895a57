// The page's capture mode against the capture tool: the same frames at the same times and size,
// up to what two software rasterizers round differently: per engine and moment, the PSNR
// measured less 3 dB (twice the squared error) for a browser update's rounding.
// usage: node fidelity.test.js SITE_FOLDER OSTREL_CAPTURE BUILD_FOLDER
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {engine, openPage, psnr, run, check} = require('./lib.js');

const [site, captureTool, buildFolder] = process.argv.slice(2);
const times = [14000, 70000, 120000, 184000, 245000, 285000];
const size = '320x240';
// Measured (dB) at 14, 70, 120, 184, 245 and 285 s. Chromium draws with SwiftShader, whose
// one-pixel lines (the gem's wire frame at 70 s, the urchin's spokes at 245 s) fall elsewhere
// than Mesa's; Firefox draws with Mesa, as the capture tool does.
const measuredDb = {
    chromium: [53, 39, 43, 44, 35, 44],
    firefox: [96, 84, 72, 87, 70, 64],
};
const marginDb = 3;
const minimumDb = Object.fromEntries(times.map((t, i) => [t, measuredDb[engine][i] - marginDb]));

const out = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-fidelity-'));
execFileSync(captureTool, ['--size', size, '--times', times.join(','), '--out', out],
             {cwd: buildFolder, stdio: 'ignore'});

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
        const desktop = fs.readFileSync(path.join(out, `frame-${time}.png`));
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
}).finally(() => fs.rmSync(out, {recursive: true, force: true}));
