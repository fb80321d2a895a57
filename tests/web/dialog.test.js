// The page's configuration dialog: its controls, texts and defaults; what Go!, Enter and
// Cancel do; the settings that reach the canvas.
// usage: node dialog.test.js SITE_FOLDER
'use strict';

const {openPage, run, check} = require('./lib.js');

const site = process.argv[2];

async function dialogState(page) {
    return page.evaluate(() => {
        const form = document.getElementById('dialog');
        const label = (id) => document.querySelector(`label[for=${id}]`).textContent;
        const select = document.getElementById('resolution');
        return {
            caption: form.querySelector('.caption').textContent,
            texts: [...form.querySelectorAll('.text, legend')].map((e) => e.textContent),
            options: [...select.options].map((o) => o.textContent),
            selected: select.selectedIndex,
            checks: ['fullscreen', 'truecolor', 'music', 'dimflashes'].map(
                (id) => [label(id), document.getElementById(id).checked]),
            buttons: ['go', 'cancel'].map((id) => document.getElementById(id).textContent),
            defaultButton: form.querySelector('button.default').id,
            // Template order is the tab order.
            focusOrder: [...form.querySelectorAll('button, select, input')].map((e) => e.id),
        };
    });
}

function sameJson(actual, expected, what) {
    check(JSON.stringify(actual) == JSON.stringify(expected),
          `${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

async function openDialog(browser, url) {
    const opened = await openPage(browser, url);
    await opened.page.waitForSelector('#dialog:not([hidden]) #go', {timeout: 60000});
    return opened;
}

async function waitVisible(page, selector) {
    await page.waitForSelector(`${selector}:not([hidden])`, {timeout: 60000});
}

run('web dialog', site, async (browser, url) => {
    // Controls and defaults.
    {
        const {page, errors} = await openDialog(browser, url);
        const state = await dialogState(page);
        sameJson(state.caption, 'Config', 'caption');
        sameJson(state.texts, ['Resolution', 'Performance', 'Brevane Inc. -  Ostrel'], 'texts');
        sameJson(state.options, ['640 x 480', '800 x 600', '1024 x 768', '1280 x 960'], 'list');
        sameJson(state.selected, 1, 'selected resolution');
        sameJson(state.checks,
                 [['Fullscreen', true], ['True Color', true], ['Music', true],
                  ['Dim flashing lights', false]],
                 'check boxes');
        sameJson(state.buttons, ['Go!', 'Cancel'], 'buttons');
        sameJson(state.defaultButton, 'go', 'default button');
        sameJson(state.focusOrder, ['go', 'cancel', 'resolution', 'fullscreen', 'truecolor',
                                    'music', 'dimflashes'], 'tab order');
        // Escape does nothing in the dialog.
        await page.focus('#music');
        await page.keyboard.press('Escape');
        check(await page.$eval('#dialog', (e) => !e.hidden), 'Escape closed the dialog');
        sameJson(errors, [], 'console errors');
        await page.close();
    }
    // The choices reach the program: 640 x 480 in the page, no music (so no audio at all);
    // Enter on a check box is Go!.
    {
        const {page, errors} = await openDialog(browser, url);
        // Counts what Web Audio is asked to decode; the program opens its music only after Go!.
        await page.evaluate(() => {
            window.ostrelDecodes = 0;
            const decode = BaseAudioContext.prototype.decodeAudioData;
            BaseAudioContext.prototype.decodeAudioData = function(...args) {
                ++window.ostrelDecodes;
                return decode.apply(this, args);
            };
        });
        await page.select('#resolution', '640 x 480');
        await page.click('#fullscreen');
        await page.click('#truecolor');
        await page.click('#truecolor');
        await page.click('#music');
        await page.keyboard.press('Enter');
        await waitVisible(page, '#stage');
        const canvas = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth,
                                                           !!document.fullscreenElement]);
        sameJson(canvas, [640, 480, 640, false], 'canvas size, full screen');
        check(await page.$eval('#dialog', (e) => e.hidden), 'the dialog stayed');
        // The music plays silently and is not decoded: its length comes from the frame headers.
        // No AudioContext, no source node, no samples.
        await page.waitForFunction(() => Object.keys(Module.ostrelSounds || {}).length == 1,
                                   {timeout: 60000});
        const audio = await page.evaluate(() => {
            const sound = Object.values(Module.ostrelSounds)[0];
            return [!!Module.ostrelAudio, !!sound.source, !!sound.buffer, window.ostrelDecodes];
        });
        sameJson(audio, [false, false, false, 0], 'AudioContext, source node, buffer, decodes');
        await page.keyboard.press('Escape');
        await waitVisible(page, '#ended');
        sameJson(errors, [], 'console errors');
        await page.close();
    }
    // Cancel ends the program: no canvas, the end screen.
    {
        const {page, errors} = await openDialog(browser, url);
        await page.select('#resolution', '1280 x 960');
        await page.click('#cancel');
        await waitVisible(page, '#ended');
        const shown = await page.evaluate(() => ({
            stage: !document.getElementById('stage').hidden,
            dialog: !document.getElementById('dialog').hidden,
            report: !document.getElementById('report').hidden,
        }));
        sameJson(shown, {stage: false, dialog: false, report: false}, 'after Cancel');
        sameJson(errors, [], 'console errors');
        await page.close();
    }
    // "Dim flashing lights" is remembered by the next visit once a show started with it, and
    // forgotten once one started without it.
    for (const on of [true, false]) {
        const {page, errors} = await openDialog(browser, url);
        await page.select('#resolution', '640 x 480');
        await page.click('#fullscreen');
        await page.click('#music');
        if ((await page.$eval('#dimflashes', (e) => e.checked)) != on)
            await page.click('#dimflashes');
        await page.click('#go');
        await waitVisible(page, '#stage');
        sameJson(await page.evaluate(() => localStorage.getItem('ostrel.dimFlashes')),
                 on ? '1' : '0', 'stored choice');
        await page.keyboard.press('Escape');
        await waitVisible(page, '#ended');
        sameJson(errors, [], 'console errors');
        await page.close();
        const next = await openDialog(browser, url);
        sameJson(await next.page.$eval('#dimflashes', (e) => e.checked), on, 'the next visit');
        await next.page.close();
    }
});
