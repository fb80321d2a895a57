// Phones and tablets in Chromium's device emulation: the whole dialog and the warning on the
// screen, every control at least 24 CSS px each way where a tap lands, Go! by a tap, the show
// letterboxed on the whole screen following a rotation, and the close control that ends it; on a
// desktop the mouse brings the close control up too.
// usage: node devices.test.js SITE_FOLDER
'use strict';

const {run, check} = require('./lib.js');

const site = process.argv[2];

const phone = {deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const devices = [
    {name: 'phone, portrait', viewport: {width: 390, height: 844, ...phone},
     rotated: {width: 844, height: 390, isLandscape: true, ...phone}},
    {name: 'phone, landscape', viewport: {width: 844, height: 390, isLandscape: true, ...phone},
     rotated: {width: 390, height: 844, ...phone}},
    {name: 'small phone, portrait', viewport: {width: 360, height: 640, ...phone}},
    {name: 'small phone, landscape', viewport: {width: 640, height: 360, isLandscape: true, ...phone}},
    {name: 'tablet', viewport: {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true,
                                hasTouch: true},
     rotated: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
];

// Where each control takes a tap: its box, or for a check box its row at the box's height
// around the row's middle. Misses are the probe points a tap there would not reach it from.
function dialogLayout(page) {
    return page.evaluate(() => {
        const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth &&
                              r.bottom <= innerHeight;
        const reaches = (x, y, id) => {
            const hit = document.elementFromPoint(x, y);
            return !!hit && (hit.id == id || hit.htmlFor == id);
        };
        const controls = [];
        for (const id of ['go', 'cancel', 'resolution', 'fullscreen', 'truecolor', 'music']) {
            const element = document.getElementById(id);
            const box = (element.type == 'checkbox' ? element.parentElement : element)
                            .getBoundingClientRect();
            const middle = (box.top + box.bottom) / 2;
            // A 24 px square at the control's start, which a finger must be able to hit.
            const probes = [[box.left + 1, middle - 11.5], [box.left + 23, middle - 11.5],
                            [box.left + 1, middle + 11.5], [box.left + 23, middle + 11.5]];
            controls.push({id, width: box.width, height: element.type == 'checkbox' ? 24 : box.height,
                           misses: probes.filter(([x, y]) => !reaches(x, y, id)).length});
        }
        const warning = document.getElementById('warning');
        return {
            dialog: inside(document.getElementById('dialog').getBoundingClientRect()),
            warning: !warning.hidden && inside(warning.getBoundingClientRect()),
            layoutWidth: document.documentElement.scrollWidth,
            viewportWidth: innerWidth,
            controls,
        };
    });
}

// The stage covers the viewport and the canvas's picture is letterboxed in it at its ratio.
function stageLayout(page) {
    return page.evaluate(() => {
        const stage = document.getElementById('stage').getBoundingClientRect();
        const canvas = document.getElementById('canvas');
        const box = canvas.getBoundingClientRect();
        return {
            covers: stage.left == 0 && stage.top == 0 && stage.width == innerWidth &&
                    stage.height == innerHeight && box.width == innerWidth &&
                    box.height == innerHeight,
            fit: getComputedStyle(canvas).objectFit,
            viewport: [innerWidth, innerHeight],
        };
    });
}

async function checkStage(page, what) {
    const stage = await stageLayout(page);
    check(stage.covers && stage.fit == 'contain', `${what}: the show is not letterboxed on the ` +
                                                      `screen: ${JSON.stringify(stage)}`);
}

async function runDevice(browser, url, device) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.setViewport(device.viewport);
    await page.goto(url);
    await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    const layout = await dialogLayout(page);
    const what = device.name;
    check(layout.dialog, `${what}: the dialog is not all on the screen`);
    check(layout.warning, `${what}: no warning on the screen`);
    check(layout.layoutWidth <= layout.viewportWidth,
          `${what}: laid out ${layout.layoutWidth} px wide in ${layout.viewportWidth} px`);
    for (const control of layout.controls)
        check(control.width >= 24 && control.height >= 24 && control.misses == 0,
              `${what}: ${control.id} is too small to tap: ${JSON.stringify(control)}`);
    // Music off keeps the tap test free of the audio output's start.
    await page.tap('#music');
    check(!(await page.$eval('#music', (e) => e.checked)), `${what}: a tap missed the check box`);
    await page.tap('#go');
    await page.waitForFunction(() => window.ostrelStats?.framesDrawn > 0, {timeout: 60000});
    check(await page.$eval('#warning', (e) => e.hidden), `${what}: the warning stayed`);
    await checkStage(page, what);
    if (device.rotated) {
        await page.setViewport(device.rotated);
        await page.waitForFunction((w) => innerWidth == w, {timeout: 10000}, device.rotated.width);
        await checkStage(page, `${what}, rotated`);
    }
    // A tap brings the close control up; a tap on it ends the show.
    check(!(await closeShown(page)), `${what}: the close control shows before a tap`);
    await page.touchscreen.tap(20, 200);
    check(await closeShown(page), `${what}: no close control after a tap`);
    await page.tap('#close');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    check(errors.length == 0, `${what}: page errors: ${JSON.stringify(errors)}`);
    await page.close();
}

function closeShown(page) {
    return page.$eval('#close', (e) => getComputedStyle(e).opacity == '1' &&
                                       getComputedStyle(e).pointerEvents != 'none');
}

run('web devices', site, async (browser, url) => {
    for (const device of devices)
        await runDevice(browser, url, device);
    // A desktop: the dialog where the program puts it, unscaled; the mouse brings up the close
    // control of a windowed show.
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 768});
    await page.goto(url);
    await page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    // Where the program put it (the template's 100, 100 dialog units).
    const dialog = await page.$eval('#dialog', (e) => [e.style.transform, e.style.left, e.style.top,
                                                       e.dataset.left, e.dataset.top]);
    check(dialog[0] == '' && dialog[1] == dialog[3] + 'px' && dialog[2] == dialog[4] + 'px' &&
              Number(dialog[3]) > 150 && Number(dialog[4]) > 150,
          `the desktop's dialog moved: ${JSON.stringify(dialog)}`);
    await page.select('#resolution', '640 x 480');
    await page.click('#fullscreen');
    await page.click('#music');
    await page.click('#go');
    await page.waitForFunction(() => window.ostrelStats?.framesDrawn > 0, {timeout: 60000});
    check(!(await closeShown(page)), 'the close control shows before the mouse moves');
    // When the last move reached the page, before the page's own handler sets its timer.
    await page.evaluate(() => window.addEventListener('mousemove', () => {
        window.ostrelLastMove = performance.now();
    }, {capture: true}));
    await page.mouse.move(300, 200);
    await page.mouse.move(320, 220);
    check(await closeShown(page), 'no close control after a mouse move');
    // Left alone, it fades after two seconds (a timer never fires early): then it is neither
    // seen nor in the way of a click.
    const shownMs = await page.evaluate(() => new Promise((resolve) => {
        const stage = document.getElementById('stage');
        new MutationObserver((changes, observer) => {
            if (stage.classList.contains('controls'))
                return;
            observer.disconnect();
            resolve(performance.now() - window.ostrelLastMove);
        }).observe(stage, {attributes: true, attributeFilter: ['class']});
        setTimeout(() => resolve(null), 10000);
    }));
    check(shownMs != null, 'the close control did not fade within 10 s');
    check(shownMs >= 1999, `the close control faded ${shownMs.toFixed(0)} ms after the mouse moved`);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('close')).opacity == '0',
                               {timeout: 10000});
    check(!(await closeShown(page)), 'the faded close control still takes clicks');
    await page.mouse.move(300, 200);
    check(await closeShown(page), 'no close control after the mouse moved again');
    await page.click('#close');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    await page.close();
});
