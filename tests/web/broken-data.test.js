// Sites whose data package lacks a file or holds a broken one: the page shows the report the
// desktop shows in its box, and nothing goes on running once the program has ended.
// usage: node broken-data.test.js SITE_FOLDER DATA_FOLDER FILE_PACKAGER
'use strict';

const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openPage, run, check} = require('./lib.js');

const [site, data, packager] = process.argv.slice(2);

// What is wrong with data/, the report and the console's lines after it; `silent`: with Music
// unchecked in the dialog.
const notMp3 = (folder) =>
    fs.writeFileSync(path.join(folder, 'velmorath.mp3'), Buffer.alloc(4096, 0x5a));
const cases = [
    {
        name: 'no p2.zrk',
        change: (folder) => fs.rmSync(path.join(folder, 'p2.zrk')),
        caption: 'Error',
        text: /^Runtime error 2 at 0x[0-9A-F]{8}$/,
        detail: 'ostrel.data: data/p2.zrk: no such file',
    },
    {
        name: 'no music',
        change: (folder) => fs.rmSync(path.join(folder, 'velmorath.mp3')),
        caption: 'FMOD',
        text: /^File not found$/,
        detail: 'ostrel.data: data/velmorath.mp3: no such file',
    },
    {
        name: 'music that is no MP3',
        change: notMp3,
        caption: 'FMOD',
        text: /^Unknown file format$/,
        detail: 'ostrel.data: data/velmorath.mp3: not an MP3 stream that can be played',
    },
    {
        name: 'music that is no MP3, played silently',
        silent: true,
        change: notMp3,
        caption: 'FMOD',
        text: /^Unknown file format$/,
        detail: 'ostrel.data: data/velmorath.mp3: not an MP3 stream that can be played',
    },
];

// The same page and program; only the data package is made again from a changed data/.
function siteWith(change) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-site-'));
    for (const file of ['index.html', 'ostrel-page.css', 'ostrel-page.js', 'ostrel.js',
                        'ostrel.wasm'])
        fs.copyFileSync(path.join(site, file), path.join(folder, file));
    const dataCopy = path.join(folder, 'source', 'data');
    fs.cpSync(data, dataCopy, {recursive: true});
    change(dataCopy);
    execFileSync('python3', [packager, 'ostrel.data', '--preload', `${dataCopy}@/data`,
                             '--js-output=ostrel-data.js'], {cwd: folder, stdio: 'ignore'});
    fs.rmSync(path.join(folder, 'source'), {recursive: true});
    return folder;
}

async function runCase(test) {
    const folder = siteWith(test.change);
    try {
        await run(`web broken data: ${test.name}`, folder, async (browser, url) => {
            const {page, errors} = await openPage(browser, url);
            await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
            if (test.silent)
                await page.click('#music');
            await page.click('#go');
            await page.waitForSelector('#report:not([hidden])', {timeout: 60000});
            const report = await page.evaluate(() => ({
                caption: document.querySelector('#report .caption').textContent,
                text: document.querySelector('#report .text').textContent,
            }));
            check(report.caption == test.caption, `caption ${report.caption}`);
            check(test.text.test(report.text), `text ${report.text}`);
            // Nothing left running: the music's AudioContext is closed; the report stays and
            // no end screen replaces it.
            await page.waitForFunction(() => !Module.ostrelAudio, {timeout: 10000});
            await page.waitForFunction(() => window.ostrelEnded, {timeout: 10000});
            check(await page.$eval('#ended', (e) => e.hidden), 'the end screen hid the report');
            // The report is also in the console, with the file it is about, and nothing else is.
            const expected = [`${report.caption}: ${report.text}`, test.detail];
            check(JSON.stringify(errors) == JSON.stringify(expected),
                  `console errors: ${JSON.stringify(errors)}`);
        });
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
}

(async () => {
    for (const test of cases)
        await runCase(test);
})();
