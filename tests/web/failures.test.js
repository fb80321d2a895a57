// What fails outside the data's files: a data package that is missing or short, a WebGL context
// that cannot be made or is lost, memory that cannot grow. Each shows the page's report box
// naming it, never the end screen nor an endless "Loading", and leaves nothing running.
// usage: node failures.test.js SITE_FOLDER
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {chooseWindowed640, run, check} = require('./lib.js');

const site = process.argv[2];

// The report is up within 5 s of the page's opening when the data package is at fault.
const dataReportMs = 5000;

const cases = [
    {
        name: 'no ostrel.data',
        site: (folder) => fs.rmSync(path.join(folder, 'ostrel.data')),
        report: ['Error', /^ostrel\.data could not be loaded \(404 /],
    },
    {
        name: 'ostrel.data cut short',
        site: (folder) => {
            const file = path.join(folder, 'ostrel.data');
            fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
        },
        report: ['Error', /^ostrel\.data is incomplete: \d+ of \d+ bytes$/],
    },
    {
        name: 'no WebGL',
        before: () => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
                return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
            };
        },
        start: true,
        report: ['mvx_WinAPI', /^Render Context could not be set$/],
    },
    {
        name: 'WebGL context lost',
        start: true,
        during: (page) => page.evaluate(() => document.getElementById('canvas')
                                                  .getContext('webgl')
                                                  .getExtension('WEBGL_lose_context')
                                                  .loseContext()),
        report: ['mvx_WinAPI', /^Render Context lost$/],
    },
    {
        name: 'out of memory',
        // The browser refuses every growth from Go! on, as it does when memory runs out.
        before: () => {
            const grow = WebAssembly.Memory.prototype.grow;
            WebAssembly.Memory.prototype.grow = function(...args) {
                if (window.ostrelRefuseGrowth)
                    throw new RangeError('WebAssembly.Memory.grow(): Out of memory');
                return grow.apply(this, args);
            };
        },
        start: true,
        beforeGo: (page) => page.evaluate(() => { window.ostrelRefuseGrowth = true; }),
        report: ['Error', /^Out of memory$/],
    },
];

function copySite(change) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-site-'));
    for (const file of ['index.html', 'ostrel-page.css', 'ostrel-page.js', 'ostrel.js',
                        'ostrel.wasm', 'ostrel-data.js', 'ostrel.data'])
        fs.copyFileSync(path.join(site, file), path.join(folder, file));
    change(folder);
    return folder;
}

async function runCase(test) {
    const folder = test.site ? copySite(test.site) : site;
    try {
        await run(`web failures: ${test.name}`, folder, async (browser, url) => {
            const page = await browser.newPage();
            if (test.before)
                await page.evaluateOnNewDocument(test.before);
            await page.setViewport({width: 1024, height: 768});
            const opened = Date.now();
            await page.goto(url);
            if (test.start) {
                await chooseWindowed640(page);
                await page.click('#music');
                if (test.beforeGo)
                    await test.beforeGo(page);
                await page.click('#go');
                if (test.during) {
                    await page.waitForFunction(() => window.ostrelStats?.framesDrawn > 0,
                                               {timeout: 60000});
                    await test.during(page);
                }
            }
            await page.waitForSelector('#report:not([hidden])',
                                       {timeout: test.site ? dataReportMs : 60000});
            if (test.site)
                check(Date.now() - opened <= dataReportMs, 'the report came late');
            const shown = await page.evaluate(() => ({
                caption: document.querySelector('#report .caption').textContent,
                text: document.querySelector('#report .text').textContent,
            }));
            check(shown.caption == test.report[0] && test.report[1].test(shown.text),
                  `report ${JSON.stringify(shown)}`);
            // Whatever the program does after its report, the page keeps showing it.
            await new Promise((resolve) => setTimeout(resolve, 1000));
            const after = await page.evaluate(() => ({
                loading: !document.getElementById('loading').hidden,
                ended: !document.getElementById('ended').hidden,
                report: !document.getElementById('report').hidden,
                audio: !!Module.ostrelAudio,
            }));
            check(JSON.stringify(after) ==
                      JSON.stringify({loading: false, ended: false, report: true, audio: false}),
                  `after the report: ${JSON.stringify(after)}`);
        });
    } finally {
        if (test.site)
            fs.rmSync(folder, {recursive: true, force: true});
    }
}

(async () => {
    for (const test of cases)
        await runCase(test);
})();
