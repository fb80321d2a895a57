// Interruptions pause the show, never end it: the sound context suspended from outside (as a
// call or a screen lock does), and the page hidden, with music and with the silent clock. While
// paused no step runs and the clock stands, for a minute with nothing ending it; afterwards the
// show goes on from the same position with the next steps. The screen's wake lock is held while
// playing and released at the end; without the API the show plays all the same.
// usage: node pause.test.js SITE_FOLDER
'use strict';

const {openPage, chooseWindowed640, run, check} = require('./lib.js');

const site = process.argv[2];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The hooks the test reads the page by: the position as the program reads it, the page's
// visibility as the browser reports it, the frames drawn after a mark.
function installProbes(page) {
    return page.evaluate(() => {
        window.testPosition = () => {
            const sound = Object.values(Module.ostrelSounds || {})[0];
            return sound ? Module.ostrelHeardMs(sound) : -1;
        };
        window.testSetHidden = (hidden) => {
            Object.defineProperty(document, 'visibilityState',
                                  {configurable: true, get: () => hidden ? 'hidden' : 'visible'});
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
            document.dispatchEvent(new Event('visibilitychange'));
        };
        window.testDrawn = [];
        Module.ostrelFrameDrawn = (t) => window.testDrawn.push(t);
    });
}

async function waitPosition(page, ms) {
    await page.waitForFunction((ms) => window.testPosition() >= ms, {timeout: 120000}, ms);
}

function snapshot(page) {
    return page.evaluate(() => ({
        run: window.ostrelStats.framesRun,
        lastDrawn: window.ostrelStats.lastDrawnTime,
        position: window.testPosition(),
        start: Object.values(Module.ostrelSounds)[0].start,
        ended: !document.getElementById('ended').hidden,
        stage: !document.getElementById('stage').hidden,
        tap: !document.getElementById('continue').hidden,
        audio: Module.ostrelAudio ? Module.ostrelAudio.state : 'none',
    }));
}

// Pauses the show, by suspending the sound context ('suspend') or hiding the page ('hide');
// resolves with the position as the pause was asked for.
function pauseBy(page, how) {
    return page.evaluate((how) => {
        const position = window.testPosition();
        if (how == 'suspend')
            Module.ostrelAudio.suspend();
        else
            window.testSetHidden(true);
        return position;
    }, how);
}

// Paused for `pauseMs`: nothing runs, the clock stands, nothing ends. Returns the state then.
async function checkPaused(page, pauseMs, what) {
    await sleep(300);
    const before = await snapshot(page);
    await sleep(pauseMs);
    const after = await snapshot(page);
    check(!after.ended && after.stage, `${what}: the show ended while paused`);
    check(after.run == before.run, `${what}: ${after.run - before.run} steps ran while paused`);
    check(after.position == before.position,
          `${what}: the clock moved from ${before.position} to ${after.position} ms`);
    return after;
}

// After a pause the show goes on: the source that played goes on playing (the same samples
// follow), and the steps drawn next follow the last one before the pause, none skipped but those
// of what the sound played at the pause's edges. A browser stops its sound a little after it is
// asked to and says it plays again a little after it does, and no step runs meanwhile: 17 to
// 41 ms in all here, in Chromium and Firefox alike (whole iterations of the audio thread). A
// clock that leaps at the resume leaps by the pause, seconds. `askedAt`: the position as the
// pause was asked for.
async function checkResumed(page, paused, what, resume, askedAt) {
    await page.evaluate(() => {
        window.testDrawn = [];
        window.testRunningAt = null;
        const context = Module.ostrelAudio;
        if (context)
            context.addEventListener('statechange', () => {
                if (context.state == 'running' && window.testRunningAt == null)
                    window.testRunningAt = window.testPosition();
            });
    });
    await resume();
    await page.waitForFunction(() => window.testDrawn.length > 0, {timeout: 10000});
    const after = await snapshot(page);
    const [first, runningAt] = await page.evaluate(() => [window.testDrawn[0],
                                                          window.testRunningAt]);
    // The silent clock's start moves on by the pause; the music's source is never restarted.
    check(paused.audio == 'none' || after.start == paused.start, `${what}: the music started over`);
    const edges = paused.audio == 'none' ? 0 : runningAt - askedAt;
    console.log(`${what}: ${edges.toFixed(1)} ms played at the pause's edges`);
    check(edges >= 0 && edges <= 100, `${what}: the sound played ${edges} ms at the pause's edges`);
    check(first > paused.lastDrawn && first - paused.lastDrawn <= 4 * 15 + edges,
          `${what}: the first step after the pause is at ${first} ms, the last before it at ` +
              `${paused.lastDrawn} ms, ${edges} ms played at the pause's edges`);
    check(!after.tap, `${what}: "Tap to continue" stayed`);
}

async function startShow(page, music) {
    await chooseWindowed640(page);
    if (!music)
        await page.click('#music');
    await installProbes(page);
    await page.click('#go');
    await page.waitForFunction(() => window.testDrawn.length > 0, {timeout: 60000});
}

run('web pause', site, async (browser, url) => {
    // With music: the context suspended from outside for a minute, then a tap; the page hidden.
    {
        const {page, errors} = await openPage(browser, url);
        await startShow(page, true);
        await waitPosition(page, 3000);
        const lock = await page.evaluateHandle(() => Module.ostrelPause.lock);
        check(await lock.evaluate((l) => l && l.type == 'screen' && !l.released),
              'no wake lock while playing');

        let askedAt = await pauseBy(page, 'suspend');
        let paused = await checkPaused(page, 61000, 'suspended context');
        check(paused.tap, 'no "Tap to continue" over the suspended show');
        await checkResumed(page, paused, 'tap after a suspension', () => page.click('#continue'),
                           askedAt);

        await sleep(1000);
        askedAt = await pauseBy(page, 'hide');
        paused = await checkPaused(page, 3000, 'hidden page');
        check(paused.audio == 'suspended', `the hidden page's sound is ${paused.audio}`);
        await checkResumed(page, paused, 'page shown again',
                           () => page.evaluate(() => window.testSetHidden(false)), askedAt);

        await page.keyboard.press('Escape');
        await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
        check(await lock.evaluate((l) => l.released), 'the wake lock outlived the show');
        check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);
        await page.close();
    }
    // The silent clock, in a browser without the Screen Wake Lock API.
    {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(() => { delete Navigator.prototype.wakeLock; });
        const errors = [];
        page.on('pageerror', (error) => errors.push(String(error)));
        await page.setViewport({width: 1024, height: 768});
        await page.goto(url);
        await startShow(page, false);
        await waitPosition(page, 2000);
        const askedAt = await pauseBy(page, 'hide');
        const paused = await checkPaused(page, 3000, 'hidden page, silent');
        await checkResumed(page, paused, 'page shown again, silent',
                           () => page.evaluate(() => window.testSetHidden(false)), askedAt);
        const position = await page.evaluate(() => window.testPosition());
        check(position - paused.position < 1000,
              `the silent clock went on at ${position} ms, not from ${paused.position} ms`);
        await page.keyboard.press('Escape');
        await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
        check(errors.length == 0, `page errors: ${JSON.stringify(errors)}`);
        await page.close();
    }
});
