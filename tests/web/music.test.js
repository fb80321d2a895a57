// What the page plays is the soundtrack sample for sample, from the sample its clock starts at,
// before and after the whole decode takes over from the first part's: a tap on the music's
// output (an AudioWorklet, on the audio thread, so no block goes missing) against the whole
// decode the page ends up with.
// usage: node music.test.js SITE_FOLDER
'use strict';

const {openPage, chooseWindowed640, run, check} = require('./lib.js');

const site = process.argv[2];

// Runs in the page before Go!: notes every buffer source's start and taps the music's output from
// its making, before the music starts. Each message of the tap holds the audio frame of its
// first sample and a copy of both channels.
function prepareTap() {
    window.ostrelStarts = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(when, offset) {
        window.ostrelStarts.push({when, offset: offset || 0, duration: this.buffer.duration});
        return start.apply(this, arguments);
    };
    const processor = `
        class Tap extends AudioWorkletProcessor {
            process(inputs) {
                const input = inputs[0];
                if (input.length == 2)
                    this.port.postMessage({frame: currentFrame,
                                           channels: [input[0].slice(), input[1].slice()]});
                return true;
            }
        }
        registerProcessor('tap', Tap);`;
    window.ostrelTapped = [];
    // The back end makes its context on the click, before this listener runs.
    window.addEventListener('click', () => {
        const context = Module.ostrelAudio;
        const url = URL.createObjectURL(new Blob([processor], {type: 'application/javascript'}));
        window.ostrelTap = context.audioWorklet.addModule(url).then(() => {
            const tap = new AudioWorkletNode(context, 'tap', {numberOfOutputs: 0});
            tap.port.onmessage = (event) => window.ostrelTapped.push(event.data);
            return tap;
        });
    }, {capture: true, once: true});
    const createGain = BaseAudioContext.prototype.createGain;
    BaseAudioContext.prototype.createGain = function() {
        const gain = createGain.apply(this, arguments);
        window.ostrelTap.then((tap) => gain.connect(tap));
        return gain;
    };
}

// Compares the tapped samples with the whole decode at the sound's start; in the page. The tap
// runs at every render quantum, so the blocks' order is the truth; their frame labels can stay a
// quantum behind while the page holds the audio graph (connecting or starting nodes), so the
// labels' majority places the first block, and the labels off it are counted.
function compareTapped() {
    const sound = Object.values(Module.ostrelSounds)[0];
    const whole = sound.buffer;
    const channels = [whole.getChannelData(0), whole.getChannelData(1)];
    const startFrame = Math.round(sound.start * whole.sampleRate);
    const tapped = window.ostrelTapped;
    const quantum = tapped[0].channels[0].length;
    const votes = new Map();
    tapped.forEach((block, b) => {
        const base = block.frame - quantum * b;
        votes.set(base, (votes.get(base) || 0) + 1);
    });
    const [base, agreeing] = [...votes.entries()].sort((x, y) => y[1] - x[1])[0];
    let compared = 0, differing = 0, first = null, silent = 0;
    tapped.forEach((block, b) => {
        const from = base + quantum * b - startFrame;
        for (let i = 0; i < quantum; ++i) {
            const k = from + i;
            if (k < 0 || k >= whole.length)
                continue;
            for (let c = 0; c < 2; ++c) {
                ++compared;
                silent += channels[c][k] == 0;
                if (block.channels[c][i] !== channels[c][k]) {
                    ++differing;
                    first = first || {frame: k, channel: c, heard: block.channels[c][i],
                                      decoded: channels[c][k]};
                }
            }
        }
    });
    return {compared, differing, first, silent, rate: whole.sampleRate, duration: whole.duration,
            from: base - startFrame, to: base + quantum * tapped.length - startFrame,
            blocks: tapped.length, labelsOff: tapped.length - agreeing,
            starts: window.ostrelStarts, soundStart: sound.start};
}

run('web music', site, async (browser, url) => {
    const {page, errors} = await openPage(browser, url);
    await chooseWindowed640(page);
    await page.evaluate(prepareTap);
    await page.click('#go');
    // Until the whole has taken over and played 2 s.
    await page.waitForFunction(() => {
        const starts = window.ostrelStarts;
        return starts.length >= 2 && Module.ostrelAudio.currentTime > starts[1].when + 2;
    }, {timeout: 120000, polling: 100});
    const result = await page.evaluate(compareTapped);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});

    const [firstPart, whole] = result.starts;
    const takeOver = Math.round((whole.when - result.soundStart) * result.rate);
    console.log(`first part ${firstPart.duration.toFixed(3)} s from ${firstPart.when.toFixed(4)}; ` +
                `the whole (${result.duration.toFixed(3)} s) from its sample ${takeOver}; ` +
                `tapped samples ${result.from} to ${result.to}: ${result.compared} compared, ` +
                `${result.differing} differ, ${result.silent} silent; ${result.labelsOff} of ` +
                `${result.blocks} blocks labelled off their place`);
    check(result.starts.length == 2, `${result.starts.length} source nodes started, not 2`);
    check(firstPart.duration < 60 && result.duration > 300,
          `parts of ${firstPart.duration} s and ${result.duration} s`);
    check(Math.abs(whole.offset * result.rate - takeOver) < 1e-6,
          `the whole starts at its sample ${whole.offset * result.rate}, heard at ${takeOver}`);
    check(result.from <= 0 && result.to > takeOver + result.rate,
          `the tap heard samples ${result.from} to ${result.to}, not the start to 1 s past ${takeOver}`);
    check(result.silent < result.compared / 2, 'the music was mostly silence');
    check(result.labelsOff < result.blocks / 100,
          `${result.labelsOff} of ${result.blocks} blocks are labelled off their place`);
    check(result.differing == 0, `${result.differing} samples differ; the first: ` +
                                     JSON.stringify(result.first));
    check(errors.length == 0, `console errors: ${JSON.stringify(errors)}`);
});
