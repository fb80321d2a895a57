// How the page's show ends: by itself at its end (played from 303 s with the address's start
// offset, so that it takes seconds), then "Play again" from 0; and a trap of the program during
// the show, which stops it with "The program stopped". Start offsets the page refuses.
// usage: node end.test.js SITE_FOLDER
'use strict';

const {openPage, chooseWindowed640, run, check} = require('./lib.js');

const site = process.argv[2];

// The design's numbers, not the program's: the show ends with the first 15 ms step at or after
// 306100 ms.
const showEndMs = 306100;
const stepMs = 15;
const endStep = Math.ceil(showEndMs / stepMs) * stepMs;
const fromMs = 303000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Records every drawn step with the clock then, and what the page asked its sound sources to
// play (AudioBufferSourceNode.start's when and offset).
function recordStarts() {
    window.testStarts = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(when, offset, ...rest) {
        window.testStarts.push({when, offset: offset || 0});
        return start.call(this, when, offset, ...rest);
    };
}

async function startShow(page, music) {
    await chooseWindowed640(page);
    if (!music)
        await page.click('#music');
    await page.evaluate(() => {
        window.testDrawn = [];
        Module.ostrelFrameDrawn = (t) => {
            const sound = Object.values(Module.ostrelSounds || {})[0];
            window.testDrawn.push({t, heard: sound ? Module.ostrelHeardMs(sound) : null,
                                   at: performance.now()});
        };
    });
    await page.click('#go');
    await page.waitForFunction(() => window.testDrawn.length > 0, {timeout: 60000});
}

function state(page) {
    return page.evaluate(() => ({
        shown: ['loading', 'dialog', 'stage', 'ended', 'report'].filter(
            (id) => !document.getElementById(id).hidden),
        ended: [...document.querySelectorAll('#ended p, #ended button')].map(
            (e) => e.textContent),
        report: document.getElementById('report').hidden
                    ? null
                    : {caption: document.querySelector('#report .caption').textContent,
                       text: document.querySelector('#report .text').textContent},
        stats: window.ostrelStats,
        audio: Module.ostrelAudio ? Module.ostrelAudio.state : 'none',
        sounds: Object.keys(Module.ostrelSounds || {}).length,
        address: location.search,
    }));
}

// From 303 s to the end: every step from 0 has run once, the frames drawn go on from the start
// offset to the end step, the last drawn; the end screen replaces the show and the sound is
// closed. Then "Play again": the dialog again and, after Go!, the show from 0.
async function naturalEnd(browser, url) {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.evaluateOnNewDocument(recordStarts);
    await page.setViewport({width: 1024, height: 768});
    await page.goto(`${url}?from=${fromMs}`);
    const began = Date.now();
    await startShow(page, true);
    const firstAt = Date.now();
    await page.waitForSelector('#ended:not([hidden])', {timeout: 30000});
    console.log(`natural end: ${firstAt - began} ms from the dialog to the first frame, ` +
                `${Date.now() - firstAt} ms from there to the end screen`);
    const end = await state(page);
    const drawn = await page.evaluate(() => window.testDrawn);
    const starts = await page.evaluate(() => window.testStarts);
    const times = drawn.map((d) => d.t);
    // The first frame is the start offset's step, drawn while the music waits there.
    check(times[0] == fromMs && drawn[0].heard == fromMs,
          `the first frame drawn is at ${times[0]} ms, the clock at ${drawn[0].heard} ms`);
    // The music starts once the steps before it have run: from there the clock never gains on
    // real time by more than the audio clock's granularity (10 to 40 ms here).
    const gains = drawn.map((d, i) => i == 0 ? 0 : (d.heard - drawn[i - 1].heard) -
                                                       (d.at - drawn[i - 1].at));
    const gain = Math.max(...gains);
    console.log(`natural end: ${drawn.length} frames drawn; the clock gained at most ` +
                `${gain.toFixed(1)} ms on real time between two`);
    check(gain < 100, `the clock gained ${gain.toFixed(0)} ms on real time at the frame at ` +
                          `${times[gains.indexOf(gain)]} ms`);
    check(times.every((t, i) => t % stepMs == 0 && (i == 0 || t > times[i - 1])),
          `frames drawn off the steps or out of order: ${times.slice(-10)}`);
    check(times[times.length - 1] == endStep,
          `the last frame drawn is at ${times[times.length - 1]} ms, not ${endStep}: ` +
              `${times.slice(-5)}`);
    // The sound played from the start offset: one source, started at the offset's sample.
    check(starts.length == 1 && Math.abs(starts[0].offset * 1000 - fromMs) < 0.1,
          `sources started: ${JSON.stringify(starts)}`);
    check(end.stats.framesRun == endStep / stepMs + 1,
          `${end.stats.framesRun} steps ran, not every one from 0 to ${endStep}`);
    check(end.stats.lastDrawnTime == endStep, `last drawn ${end.stats.lastDrawnTime}`);
    check(JSON.stringify(end.shown) == '["ended"]' &&
              JSON.stringify(end.ended) == '["The presentation has ended.","Play again"]' &&
              end.audio == 'none' && end.sounds == 0,
          `at the end: ${JSON.stringify(end)}`);
    await sleep(500);
    const after = await state(page);
    check(after.stats.framesRun == end.stats.framesRun, 'steps ran after the end');

    await page.evaluate(() => { window.testStarts = []; });
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    const again = await state(page);
    check(again.address == "", `"Play again" opened ${again.address}`);
    await startShow(page, true);
    await page.waitForFunction(() => window.testDrawn.length >= 20, {timeout: 10000});
    const replay = await page.evaluate(() => window.testDrawn);
    const playing = await state(page);
    // Before the music's first sample is heard the raw clock is below 0: by the 50 ms the start
    // is scheduled ahead and the output latency (32 ms here).
    check(replay[0].t < 1000 && replay[0].heard >= -150 && replay[0].heard < 1000,
          `after "Play again" the first frame is at ${replay[0].t} ms, the clock ` +
              `${replay[0].heard} ms`);
    check(replay.every((d, i) => i == 0 || d.t > replay[i - 1].t),
          `after "Play again" the frames go ${replay.map((d) => d.t)}`);
    const restarts = await page.evaluate(() => window.testStarts);
    check(restarts.length == 1 && restarts[0].offset == 0,
          `sources started again: ${JSON.stringify(restarts)}`);
    check(JSON.stringify(playing.shown) == '["stage"]' && playing.audio == 'running',
          `playing again: ${JSON.stringify(playing)}`);
    check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);
    await page.close();
}

// The program traps in the middle of the show: every function its calls through a pointer
// reach (the GL table, the timeline's effects) is taken out of its table, as a damaged one
// would be. The page says the program stopped, stops its sound, and nothing runs after.
async function programStopped(browser, url) {
    const {page} = await openPage(browser, url);
    await startShow(page, true);
    await page.waitForFunction(() => window.testDrawn.length >= 10, {timeout: 10000});
    await page.evaluate(() => {
        for (let i = 0; i < wasmTable.length; ++i)
            wasmTable.set(i, null);
    });
    await page.waitForSelector('#report:not([hidden])', {timeout: 5000});
    const stopped = await state(page);
    await sleep(1000);
    const after = await state(page);
    check(stopped.report.caption == 'Error' &&
              /^The program stopped: RuntimeError: \S/.test(stopped.report.text),
          `report ${JSON.stringify(stopped.report)}`);
    check(after.stats.framesRun == stopped.stats.framesRun &&
              after.stats.framesDrawn == stopped.stats.framesDrawn,
          `steps ran after the report: ${JSON.stringify([stopped.stats, after.stats])}`);
    check(after.audio == 'none' && !after.shown.includes('ended'),
          `after the report: ${JSON.stringify(after)}`);
    await page.close();
}

// Start offsets refused with the address value named, before anything plays.
const refused = ['3e5', ' 303000', '-1', '', `${showEndMs + 1}`, `${'0'.repeat(60)}303000x`];

async function refusedOffsets(browser, url) {
    const page = await browser.newPage();
    for (const value of [...refused.map((v) => `?from=${encodeURIComponent(v)}`),
                         '?capture=5000&from=0']) {
        await page.goto(url + value);
        await page.waitForSelector('#report:not([hidden])', {timeout: 10000});
        const shown = await state(page);
        const text = value.startsWith('?capture')
                         ? 'the capture mode plays from 0: give no start time'
                         : `bad start time '${decodeURIComponent(value.slice(6))}' ` +
                               `(ms from 0 to ${showEndMs})`;
        check(shown.report.caption == 'Ostrel' && shown.report.text == text &&
                  JSON.stringify(shown.shown) == '["report"]',
              `${value}: ${JSON.stringify(shown)}`);
    }
    await page.close();
}

const cases = {naturalEnd, programStopped, refusedOffsets};

// One browser for the cases, each in its own page.
run('web end', site, async (browser, url) => {
    for (const [name, body] of Object.entries(cases)) {
        const began = Date.now();
        try {
            await body(browser, url);
        } catch (error) {
            error.message = `${name}: ${error.message}`;
            throw error;
        }
        console.log(`web end: ${name}: ${((Date.now() - began) / 1000).toFixed(1)} s`);
    }
});
