// The page runs the frames a desktop runs, on 15 ms steps of the heard position, at any frame
// rate of the browser: 10 s of music run 667 +- 10 frames (window.ostrelStats), at the
// browser's usual rate and with its frame-rate limit off; and the frame the page draws for a t is
// the frame its capture mode draws for that t.
// usage: node pacing.test.js SITE_FOLDER
'use strict';

const {openPage, describePage, chooseWindowed640, clickGoToFirstFrame, psnr, run, check} =
    require('./lib.js');

const site = process.argv[2];
const size = '640x480';

// Starts the presentation windowed at 640 x 480 with music; resolves with the ms from the click
// on Go! to the first frame of the presentation, both seen in the page.
async function start(page) {
    await chooseWindowed640(page);
    // The first drawn frame at or after 5 s, read from the canvas while it is still there.
    await page.evaluate(() => {
        Module.ostrelFrameDrawn = (t) => {
            // The position beside the frames run, taken as the frame ends: a page that is late
            // for its next frame has not yet run the steps the position has passed meanwhile.
            window.ostrelFrameSample = {
                ms: Module.ostrelHeardMs(Object.values(Module.ostrelSounds)[0]),
                run: window.ostrelStats.framesRun, drawn: window.ostrelStats.framesDrawn};
            if (t >= 5000 && !window.ostrelLiveFrame)
                window.ostrelLiveFrame = {t, png: document.getElementById('canvas').toDataURL('image/png')};
        };
    });
    return clickGoToFirstFrame(page);
}

// The heard position in ms as the page's clock reads it, and the frames run by then, as the
// last drawn frame ended.
function sample(page) {
    return page.evaluate(() => window.ostrelFrameSample || null);
}

async function waitForPosition(page, ms) {
    const deadline = Date.now() + 120000;
    for (;;) {
        const now = await sample(page);
        if (now && now.ms >= ms)
            return now;
        if (Date.now() >= deadline)
            throw new Error(`the music did not reach ${ms} ms; page: ${await describePage(page)}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

async function pngOf(dataUrl) {
    return Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64');
}

function pacing(name, options) {
    return run(`web pacing (${name})`, site, async (browser, url) => {
        const {page, errors} = await openPage(browser, url);
        const startMs = await start(page);
        console.log(`${name}: Go! to the first frame ${startMs} ms`);
        const from = await waitForPosition(page, 3000);
        const to = await waitForPosition(page, from.ms + 10000);
        const steps = Math.round((to.ms - from.ms) / 15);
        const run = to.run - from.run;
        console.log(`${name}: ${(to.ms - from.ms).toFixed(0)} ms of music ran ${run} frames ` +
                    `(${steps} steps of 15 ms), ${to.drawn - from.drawn} drawn`);
        check(Math.abs(run - 667 * (to.ms - from.ms) / 10000) <= 10,
              `${run} frames in ${(to.ms - from.ms).toFixed(0)} ms of music`);

        const live = await page.evaluate(() => window.ostrelLiveFrame);
        check(live, 'no frame drawn after 5 s');
        await page.keyboard.press('Escape');
        await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
        check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);

        const capture = await openPage(browser, `${url}?capture=${live.t}&size=${size}`);
        await capture.page.waitForFunction(() => document.title == 'captured',
                                           {timeout: 240000, polling: 250});
        const captured = await capture.page.evaluate(() => window.ostrelCapturedFrame);
        const db = await psnr(capture.page, await pngOf(live.png), await pngOf(captured));
        console.log(`${name}: the frame at ${live.t} ms against capture mode: ${db} dB`);
        check(db == Infinity, `the page's frame at ${live.t} ms is not capture mode's (${db} dB)`);
    }, options);
}

(async () => {
    await pacing('usual frame rate', {});
    await pacing('no frame-rate limit', {unlimitedFrameRate: true});
})();
