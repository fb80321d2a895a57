// What is seen is what is heard: per drawn frame, the step drawn minus the music's position heard
// when the browser paints the frame (the time of the animation frame callback after the
// drawing, which the paint follows). The heard position there comes from the audio output's own timestamp
// (getOutputTimestamp: the context time playing at a performance time), not from the page's
// clock. A frame draws the last step at or before the moment it is seen, so the ideal is 7.5 ms
// behind on average, every frame within (-15, 0]. Over 4 s of music the median must lie within
// half a step of that, and 95 % of the frames from two steps behind to one step ahead: a frame
// a step or more ahead is drawn for a paint it does not reach, one two steps behind trails by
// the paint's delay. The rest are the machine's hitches (a frame painted 150 ms late here under
// load), which no prediction catches. Chromium's only: Firefox's getOutputTimestamp reads the
// output latency, whose first read can deadlock Firefox's audio.
// usage: node seen.test.js SITE_FOLDER
'use strict';

const {openPage, describePage, chooseWindowed640, clickGoToFirstFrame, run, check} =
    require('./lib.js');

const site = process.argv[2];
const fromMs = 3000, untilMs = 7000;

// In the page: each drawn frame's step, and the heard position at the start of the next paint.
function recordFrames(fromMs, untilMs) {
    window.testFrames = [];
    const sound = () => Object.values(Module.ostrelSounds)[0];
    Module.ostrelFrameDrawn = (t) => {
        if (t < fromMs || t > untilMs)
            return;
        requestAnimationFrame(() => {
            const paintedAt = performance.now();
            const stamp = Module.ostrelAudio.getOutputTimestamp();
            const heard = (stamp.contextTime - sound().start) * 1000 +
                          (paintedAt - stamp.performanceTime);
            window.testFrames.push(t - heard);
        });
    };
}

function percentile(sorted, q) {
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

run('web seen', site, async (browser, url) => {
    const {page, errors} = await openPage(browser, url);
    await chooseWindowed640(page);
    await page.evaluate(recordFrames, fromMs, untilMs);
    await clickGoToFirstFrame(page);
    await page.waitForFunction((until) => (window.ostrelStats || {}).lastDrawnTime > until,
                               {timeout: 120000}, untilMs + 200);
    const late = (await page.evaluate(() => window.testFrames)).sort((a, b) => a - b);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    check(late.length >= 60, `only ${late.length} frames measured; page: ${await describePage(page)}`);
    const [median, low, high] = [0.5, 0.01, 0.99].map((q) => percentile(late, q));
    console.log(`drawn step - heard at paint over ${late.length} frames: median ` +
                `${median.toFixed(1)} ms, 1 % ${low.toFixed(1)} ms, 99 % ${high.toFixed(1)} ms`);
    const [behind, ahead] = [0.025, 0.975].map((q) => percentile(late, q));
    check(Math.abs(median + 7.5) <= 7.5, `the median is ${median.toFixed(1)} ms`);
    check(behind >= -30 && ahead <= 15,
          `2.5 % ${behind.toFixed(1)} ms, 97.5 % ${ahead.toFixed(1)} ms`);
    check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);
});
