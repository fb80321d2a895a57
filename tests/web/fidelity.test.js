// The page's capture mode against the capture tool: the same frames at the same times and size,
// up to what two software rasterizers round differently (PSNR of at least 30 dB).
// usage: node fidelity.test.js SITE_FOLDER OSTREL_CAPTURE BUILD_FOLDER
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openPage, psnr, run, check} = require('./lib.js');

const [site, captureTool, buildFolder] = process.argv.slice(2);
const times = [14000, 70000, 120000, 184000, 245000, 285000];
const size = '320x240';
const minimumDb = 30;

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
    const failed = results.filter((r) => !(r.db >= minimumDb));
    check(failed.length == 0, `below ${minimumDb} dB: ${JSON.stringify(failed)}`);
}).finally(() => fs.rmSync(out, {recursive: true, force: true}));
