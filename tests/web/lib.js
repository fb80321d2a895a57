// What the browser tests share: a server for a site folder on 127.0.0.1, the browser (Chromium,
// or Firefox with OSTREL_BROWSER=firefox), a page that records console errors, and pixel
// statistics of screenshots.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// How each engine is started; `options.unlimitedFrameRate`: animation frames as fast as the page
// draws them instead of at the display's rate.
const engines = {
    chromium: (profile, options) => ({
        browser: 'chrome',
        executablePath: process.env.OSTREL_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        // WebGL from the software rasterizer asked for by name: Chromium is dropping its silent
        // fallback to it.
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--use-angle=swiftshader',
               '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               `--user-data-dir=${profile}`,
               ...(options.unlimitedFrameRate
                       ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [])],
    }),
    // Debian's firefox-esr over WebDriver BiDi. Its headless mode has no WebGL here, so it gets a
    // window on the display of tests/web/firefox.sh, which also gives it a sound server.
    firefox: (profile, options) => ({
        browser: 'firefox',
        executablePath: process.env.OSTREL_FIREFOX || '/usr/bin/firefox-esr',
        headless: false,
        userDataDir: profile,
        extraPrefsFirefox: {
            // 0 is as fast as possible; -1 the display's rate.
            'layout.frame_rate': options.unlimitedFrameRate ? 0 : -1,
        },
    }),
};

const engine = process.env.OSTREL_BROWSER || 'chromium';
if (!engines[engine])
    throw new Error(`OSTREL_BROWSER=${engine}: not one of ${Object.keys(engines).join(', ')}`);

// python3 -m http.server on a port the system picks; resolves with the server and its address.
function startServer(folder) {
    return new Promise((resolve, reject) => {
        const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
                             {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']});
        let output = '';
        const onData = (data) => {
            output += data;
            const match = /port (\d+)/.exec(output);
            if (match) {
                server.stdout.off('data', onData);
                resolve({server, url: `http://127.0.0.1:${match[1]}/`});
            }
        };
        server.stdout.on('data', onData);
        server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${output}`)));
    });
}

// `options`: what the test asks of the engine (see `engines`).
async function launchBrowser(options = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `ostrel-${engine}-`));
    let browser;
    try {
        browser = await puppeteer.launch(engines[engine](profile, options));
    } catch (error) {
        fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
        throw error;
    }
    browser.ostrelProfile = profile;
    const newPage = browser.newPage.bind(browser);
    browser.newPage = async (...args) => explainTimeouts(await newPage(...args));
    return browser;
}

// Opens the site in a new page; `errors` collects what the page reports as errors.
async function openPage(browser, url) {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error')
            errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('requestfailed', (request) => errors.push(`failed: ${request.url()}`));
    await page.setViewport({width: 1024, height: 768});
    await page.goto(url);
    return {page, errors};
}

// What the page shows and its sound and frame loop are doing, for a failure's message.
function pageState() {
    const shown = (id) => {
        const element = document.getElementById(id);
        return element ? !element.hidden : null;
    };
    const audio = window.Module && Module.ostrelAudio;
    const pause = window.Module && Module.ostrelPause;
    return {
        visibility: document.visibilityState, focus: document.hasFocus(),
        shown: ['loading', 'dialog', 'stage', 'ended', 'report', 'continue'].filter(shown),
        report: shown('report') ? document.getElementById('report').innerText : undefined,
        audio: audio ? {state: audio.state, time: audio.currentTime,
                        outputLatency: Module.ostrelOutputLatency
                                           ? Module.ostrelOutputLatency(audio) : undefined}
                     : null,
        paused: pause ? {paused: pause.paused, byPage: pause.byPage} : null,
        sounds: window.Module && Module.ostrelSounds
                    ? Object.values(Module.ostrelSounds).map((s) => ({
                          start: s.start, buffer: s.buffer ? s.buffer.duration : null,
                          playing: !!s.source}))
                    : null,
        decodes: window.Module && Module.ostrelDecodes ? Object.keys(Module.ostrelDecodes) : null,
        stats: window.ostrelStats || null, ended: !!window.ostrelEnded,
    };
}

// What the page is doing, as text for a failure's message.
async function describePage(page) {
    try {
        return JSON.stringify(await page.evaluate(pageState));
    } catch (error) {
        return `unknown (${error.message})`;
    }
}

// Every page of a browser from launchBrowser: a wait that times out says what the page was
// doing then, and what it reported.
function explainTimeouts(page) {
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error')
            errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    for (const name of ['waitForFunction', 'waitForSelector']) {
        const wait = page[name].bind(page);
        page[name] = async (...args) => {
            // A function is polled on a timer, not on animation frames: a page whose frames
            // stop must still be asked, and say so.
            if (name == 'waitForFunction' && !(args[1] && args[1].polling))
                args[1] = {...args[1], polling: 100};
            try {
                return await wait(...args);
            } catch (error) {
                if (error.name != 'TimeoutError')
                    throw error;
                error.message += `\n  page: ${await describePage(page)}\n  errors: ` +
                                 JSON.stringify(errors);
                throw error;
            }
        };
    }
    return page;
}

// A function in the page that decodes a PNG (base64) into its ImageData.
function pngDecoder(page) {
    return page.evaluateHandle(() => async (base64) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + base64;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
    });
}

// Mean, standard deviation of the luminance and the number of distinct colours of a PNG.
async function pictureStats(page, png) {
    const decode = await pngDecoder(page);
    return page.evaluate(async (decode, base64) => {
        const {data} = await decode(base64);
        const colours = new Set();
        let sum = 0, sumSquares = 0;
        const count = data.length / 4;
        for (let i = 0; i < data.length; i += 4) {
            const y = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
            sum += y;
            sumSquares += y * y;
            colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
        const mean = sum / count;
        return {mean, deviation: Math.sqrt(Math.max(0, sumSquares / count - mean * mean)),
                colours: colours.size};
    }, decode, Buffer.from(png).toString('base64'));
}

// PSNR in dB of two PNGs of the same size over their RGB values; Infinity when equal.
async function psnr(page, pngA, pngB) {
    const decode = await pngDecoder(page);
    return page.evaluate(async (decode, a, b) => {
        const [first, second] = [await decode(a), await decode(b)];
        if (first.width != second.width || first.height != second.height)
            return -1;
        let sum = 0;
        for (let i = 0; i < first.data.length; i += 4)
            for (let c = 0; c < 3; ++c)
                sum += (first.data[i + c] - second.data[i + c]) ** 2;
        const mse = sum / (first.width * first.height * 3);
        return mse == 0 ? Infinity : 10 * Math.log10(255 * 255 / mse);
    }, decode, Buffer.from(pngA).toString('base64'), Buffer.from(pngB).toString('base64'));
}

// Runs a test body with a server for `site` and a browser (started with `options`); reports
// and sets the exit code.
async function run(name, site, body, options = {}) {
    let server = null, browser = null;
    try {
        const started = await startServer(site);
        server = started.server;
        browser = await launchBrowser(options);
        await body(browser, started.url);
        console.log(`${name} (${engine}): passed`);
    } catch (error) {
        console.error(`${name} (${engine}): FAILED: ${error.stack || error}`);
        process.exitCode = 1;
    } finally {
        if (browser) {
            await browser.close();
            fs.rmSync(browser.ostrelProfile, {recursive: true, force: true, maxRetries: 5});
        }
        if (server)
            server.kill();
    }
}

function check(condition, message) {
    if (!condition)
        throw new Error(message);
}

// Waits for the dialog and chooses 640 x 480 windowed, music on (the default); Go! is left to
// the caller.
async function chooseWindowed640(page) {
    await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    await page.select('#resolution', '640 x 480');
    await page.click('#fullscreen');
}

// Clicks Go! and waits for the presentation's first drawn frame; resolves with the ms between the
// two, both seen in the page. A frame hook the caller set before still sees every frame.
async function clickGoToFirstFrame(page) {
    await page.evaluate(() => {
        window.addEventListener('click', () => {
            window.ostrelGoAt = window.ostrelGoAt || performance.now();
        }, {capture: true});
        const hook = Module.ostrelFrameDrawn;
        Module.ostrelFrameDrawn = (t) => {
            window.ostrelFirstFrameAt = window.ostrelFirstFrameAt || performance.now();
            if (hook)
                hook(t);
        };
    });
    await page.click('#go');
    await page.waitForFunction(() => window.ostrelFirstFrameAt, {timeout: 60000});
    return page.evaluate(() => Math.round(window.ostrelFirstFrameAt - window.ostrelGoAt));
}

module.exports = {engine, startServer, launchBrowser, openPage, describePage, chooseWindowed640,
                  clickGoToFirstFrame, pngDecoder, pictureStats, psnr, run, check};
