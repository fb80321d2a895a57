// Go! to the first frame of the presentation in the page, in headless Chromium: RUNS fresh pages,
// each started windowed at 640 x 480 with music; the click and the first drawn frame are both
// timed in the page. Prints each run and the median.
// usage: node bench/web_start.js [SITE_FOLDER] [RUNS]   (defaults: build-web, 5)
// Needs tests/web's packages (npm ci there) and the site scripts/build-web.sh makes.
'use strict';

const path = require('path');
const {openPage, chooseWindowed640, clickGoToFirstFrame, run} = require('../tests/web/lib.js');

const site = process.argv[2] || path.join(__dirname, '..', 'build-web');
const runs = Number(process.argv[3] || 5);

async function goToFirstFrame(browser, url) {
    const {page} = await openPage(browser, url);
    await chooseWindowed640(page);
    const ms = await clickGoToFirstFrame(page);
    await page.close();
    return ms;
}

run('web start', site, async (browser, url) => {
    const times = [];
    for (let i = 0; i < runs; ++i) {
        times.push(await goToFirstFrame(browser, url));
        console.log(`run ${i + 1}: Go! to the first frame ${times[i].toFixed(0)} ms`);
    }
    times.sort((a, b) => a - b);
    console.log(`median ${times[Math.floor(times.length / 2)].toFixed(0)} ms, ` +
                `min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)} (${runs} runs)`);
});
