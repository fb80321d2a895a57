// A site whose data package lacks data/p2.zrk: the page shows the run-time error report as
// the desktop's box words it, and nothing goes on running.
// usage: node missing-data.test.js SITE_FOLDER DATA_FOLDER FILE_PACKAGER
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openPage, run, check} = require('./lib.js');

const [site, data, packager] = process.argv.slice(2);

// The same page and program; only the data package is made again, without the picture.
function siteWithout(missing) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-site-'));
    for (const file of ['index.html', 'ostrel-page.css', 'ostrel-page.js', 'ostrel.js',
                        'ostrel.wasm'])
        fs.copyFileSync(path.join(site, file), path.join(folder, file));
    const dataCopy = path.join(folder, 'source', 'data');
    fs.mkdirSync(dataCopy, {recursive: true});
    for (const file of fs.readdirSync(data))
        if (file != missing)
            fs.copyFileSync(path.join(data, file), path.join(dataCopy, file));
    execFileSync('python3', [packager, 'ostrel.data', '--preload', `${dataCopy}@/data`,
                             '--js-output=ostrel-data.js'], {cwd: folder, stdio: 'ignore'});
    fs.rmSync(path.join(folder, 'source'), {recursive: true});
    return folder;
}

const folder = siteWithout('p2.zrk');
run('web missing data', folder, async (browser, url) => {
    const {page, errors} = await openPage(browser, url);
    await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    await page.click('#go');
    await page.waitForSelector('#report:not([hidden])', {timeout: 60000});
    const report = await page.evaluate(() => ({
        caption: document.querySelector('#report .caption').textContent,
        text: document.querySelector('#report .text').textContent,
    }));
    check(report.caption == 'Error', `caption ${report.caption}`);
    check(/^Runtime error 2 at 0x[0-9A-F]{8}$/.test(report.text), `text ${report.text}`);
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    // Nothing left running: the music's AudioContext is closed.
    check(!(await page.evaluate(() => !!Module.ostrelAudio)), 'the AudioContext stayed open');
    // The report is also in the console, with the file it is about, and nothing else is.
    check(JSON.stringify(errors) ==
              JSON.stringify([`Error: ${report.text}`, 'data/p2.zrk: no such file']),
          `console errors: ${JSON.stringify(errors)}`);
}).finally(() => fs.rmSync(folder, {recursive: true, force: true}));
