// What fails outside the data's files: a data package that is missing, short or damaged, a
// missing program, a WebGL context that cannot be made or is lost, memory that cannot grow, an
// address value too long, a size the browser cannot draw. Each shows the page's report box
// naming it, never the end screen nor an endless "Loading", and leaves nothing running. Then a
// windowed show larger than the browser's window, which is scaled to fit it.
// usage: node failures.test.js SITE_FOLDER
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {chooseWindowed640, run, check} = require('./lib.js');

const site = process.argv[2];

// The report is up within 5 s of the page's opening when the data package is at fault.
const dataReportMs = 5000;

// Every picture of the package zeroed, its size kept: what a broken copy leaves.
function zeroPictures(folder) {
    const index = fs.readFileSync(path.join(folder, 'ostrel-data.js'), 'latin1');
    const data = fs.openSync(path.join(folder, 'ostrel.data'), 'r+');
    const entry = /"filename": "[^"]*\.zrk", "start": (\d+), "end": (\d+)/g;
    for (let match; (match = entry.exec(index));) {
        const [start, end] = [Number(match[1]), Number(match[2])];
        fs.writeSync(data, Buffer.alloc(end - start), 0, end - start, start);
    }
    fs.closeSync(data);
}

// `within`: ms from the page's opening to the report; `query`: the address's parameters;
// `detail`: the report's line on what is at fault.
const cases = [
    {
        name: 'no ostrel.data',
        site: (folder) => fs.rmSync(path.join(folder, 'ostrel.data')),
        within: dataReportMs,
        report: ['Error', /^ostrel\.data could not be loaded \(404 /],
    },
    {
        name: 'ostrel.data cut short',
        site: (folder) => {
            const file = path.join(folder, 'ostrel.data');
            fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
        },
        within: dataReportMs,
        report: ['Error', /^ostrel\.data is incomplete: \d+ of \d+ bytes$/],
    },
    {
        name: 'ostrel.data damaged, of the right size',
        site: zeroPictures,
        start: true,
        report: ['mvxTexture', /^Could not load Texture$/],
        detail: /^ostrel\.data: data\/\w+\.zrk: \S/,
    },
    {
        name: 'no ostrel.wasm',
        site: (folder) => fs.rmSync(path.join(folder, 'ostrel.wasm')),
        within: dataReportMs,
        report: ['Error', /^ostrel\.wasm could not be loaded \(404 /],
    },
    {
        // Cut at 63 bytes it was 5000.
        name: 'address value too long',
        query: `?capture=${'0'.repeat(59)}5000x`,
        report: ['Capture', /^bad times '0{59}5000x'/],
    },
    {
        // Both engines here grant every size the capture accepts (up to 8192); a browser with
        // less, as a phone has, shrinks the drawing buffer to its limit.
        name: 'size the browser cannot draw',
        before: () => {
            for (const side of ['drawingBufferWidth', 'drawingBufferHeight']) {
                const granted =
                    Object.getOwnPropertyDescriptor(WebGLRenderingContext.prototype, side).get;
                Object.defineProperty(WebGLRenderingContext.prototype, side, {
                    get() { return Math.min(granted.call(this), 2048); },
                });
            }
        },
        query: '?capture=0&size=4096x1024',
        report: ['mvx_WinAPI',
                 /^This browser cannot draw 4096 x 1024 pixels: it grants 2048 x 1024\./],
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
        detail: /^the browser gives the canvas no WebGL 1 context$/,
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
            await page.goto(url + (test.query || ''));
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
                                       {timeout: test.within || 60000});
            if (test.within)
                check(Date.now() - opened <= test.within, 'the report came late');
            const shown = await page.evaluate(() => ({
                caption: document.querySelector('#report .caption').textContent,
                text: document.querySelector('#report .text').textContent,
                detail: document.querySelector('#report .detail:not([hidden])')?.textContent,
            }));
            check(shown.caption == test.report[0] && test.report[1].test(shown.text) &&
                      (test.detail ? test.detail.test(shown.detail) : !shown.detail),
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

// A 1024 x 768 show in an 800 x 600 window is drawn at its size and shown whole at 800 x 600;
// once the window is larger it is shown at its size.
function fitsWindow() {
    return run('web failures: windowed show larger than the window', site, async (browser, url) => {
        const page = await browser.newPage();
        await page.setViewport({width: 800, height: 600});
        await page.goto(url);
        await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
        await page.select('#resolution', '1024 x 768');
        await page.click('#fullscreen');
        await page.click('#music');
        await page.click('#go');
        await page.waitForFunction(() => window.ostrelStats?.framesDrawn > 0, {timeout: 60000});
        const shown = () => page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const box = canvas.getBoundingClientRect();
            return {buffer: [canvas.width, canvas.height], box: [box.width, box.height],
                    room: [document.documentElement.clientWidth, window.innerHeight],
                    scroll: [document.documentElement.scrollWidth,
                             document.documentElement.scrollHeight]};
        });
        const small = await shown();
        check(JSON.stringify(small.buffer) == '[1024,768]' &&
                  JSON.stringify(small.box) == JSON.stringify(small.room) &&
                  JSON.stringify(small.scroll) == JSON.stringify(small.room),
              `in 800 x 600: ${JSON.stringify(small)}`);
        await page.setViewport({width: 1200, height: 900});
        await page.waitForFunction(
            () => document.getElementById('canvas').getBoundingClientRect().width == 1024,
            {timeout: 5000});
        const large = await shown();
        check(JSON.stringify(large.box) == '[1024,768]', `in 1200 x 900: ${JSON.stringify(large)}`);
    });
}

(async () => {
    for (const test of cases)
        await runCase(test);
    await fitsWindow();
})();
