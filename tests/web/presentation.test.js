// The presentation in the page with the dialog's defaults (full screen, music): Go! starts it,
// the frames at about 5 s and 20 s are pictures, Escape ends it and the page says so, and
// nothing is reported as an error on the way.
// usage: node presentation.test.js SITE_FOLDER
'use strict';

const {engine, openPage, pictureStats, run, check} = require('./lib.js');

const site = process.argv[2];

// The music's position in ms as the program reads it, or -1 before it plays.
function position(page) {
    return page.evaluate(() => {
        const sounds = Object.values(Module.ostrelSounds || {});
        if (!Module.ostrelAudio || !sounds.length || !sounds[0].source)
            return -1;
        return Module.ostrelHeardMs(sounds[0]);
    });
}

async function waitForPosition(page, ms) {
    const deadline = Date.now() + 120000;
    while ((await position(page)) < ms) {
        check(Date.now() < deadline, `the music did not reach ${ms} ms`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// A picture has detail: many colours and a spread of brightness, unlike a cleared screen.
async function checkPicture(page, ms) {
    await waitForPosition(page, ms);
    const png = await page.screenshot({path: process.env.OSTREL_WEB_SHOTS
                                                 ? `${process.env.OSTREL_WEB_SHOTS}/${ms}.png`
                                                 : undefined});
    const stats = await pictureStats(page, png);
    check(stats.colours >= 64 && stats.deviation >= 8,
          `the frame at ${ms} ms is flat: ${JSON.stringify(stats)}`);
}

// Counts the page's reads of the sound's output latency. Firefox's first read can deadlock its
// audio and the page with it, so the page reads none there; elsewhere the clock subtracts it.
function countLatencyReads() {
    const read = Object.getOwnPropertyDescriptor(AudioContext.prototype, 'outputLatency').get;
    window.testLatencyReads = 0;
    Object.defineProperty(AudioContext.prototype, 'outputLatency', {
        configurable: true,
        get() {
            ++window.testLatencyReads;
            return read.call(this);
        },
    });
}

run('web presentation', site, async (browser, url) => {
    const {page, errors} = await openPage(browser, url);
    await page.evaluate(countLatencyReads);
    await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    await page.click('#go');
    await page.waitForSelector('#stage:not([hidden])', {timeout: 60000});
    await page.waitForFunction(() => document.fullscreenElement?.id == 'stage', {timeout: 10000});
    await checkPicture(page, 5000);
    await checkPicture(page, 20000);
    const latencyReads = await page.evaluate(() => window.testLatencyReads);
    check(engine == 'firefox' ? latencyReads == 0 : latencyReads > 0,
          `${engine}: the page read the output latency ${latencyReads} times`);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    const after = await page.evaluate(() => ({
        stage: !document.getElementById('stage').hidden,
        fullscreen: !!document.fullscreenElement,
        report: !document.getElementById('report').hidden,
        audio: !!Module.ostrelAudio,
    }));
    check(JSON.stringify(after) ==
              JSON.stringify({stage: false, fullscreen: false, report: false, audio: false}),
          `after Escape: ${JSON.stringify(after)}`);
    check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);
});
