'use strict';
// The browser tests of wpinfo-web, in headless chromium and firefox-esr against the
// site on 127.0.0.1, each with its own browser and server, and named after the
// browser ("firefox.F2 hands..."); `--bench` measures the figures instead,
// `--screenshot` writes the README's pictures.
//   node tests/web/run.js [--list | --only <browser.test name> | browser.test name...]
//   node tests/web/run.js --bench [--short] | --screenshot <folder>
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./session.js');

const kLastTopLine = 606 - 17;
const kMusicFile = '/WP_INFO.MOD';
const kDevices = { silence: 0, pcSpeaker: 1, covox: 2, soundBlaster: 3 };  // dialog rows
const kDeviceNumbers = { 1: 0, 2: 1, 3: 7 };

function siteModule() {
  return fs.readFileSync(path.join(s.kSite, 'WP_INFO.MOD'));
}

async function expectCanvas(page, expected, what) {
  assert.ok(await s.canvasEquals(page, expected), `the canvas differs from the renderer's picture: ${what}`);
}

async function expectTextAt(page, topLine) {
  assert.equal(await page.evaluate(() => wpinfoPage.topLine()), topLine);
  await expectCanvas(page, s.rendererAtLine(topLine), `text from line ${topLine}`);
}

// Answers the sound dialog with the device on `row` (0 silence ... 3 Sound Blaster).
async function chooseDevice(page, row) {
  for (let step = 0; step < row; ++step) await s.press(page, 'ArrowDown');
  const stored = await page.evaluate(() => wpinfoPage.watch.stored);
  await s.press(page, 'Enter');
  await page.waitForFunction((before) => wpinfoPage.watch.stored > before, stored,
                             { timeout: s.kWaitMs });
}

async function audioTime(page) {
  return page.evaluate(() => wpinfoPage.audioTime());
}

async function waitForAudioTime(page, until) {
  await page.waitForFunction((time) => wpinfoPage.audioTime() >= time, until,
                             { timeout: s.kWaitMs });
}

// The information text as the page's text layer holds it, line by line.
async function textLines(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#lines > div > div')).map((line) => line.textContent));
}

// The lines that the text layer shows: neither they nor their block hidden.
async function shownLines(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#lines > div:not([hidden]) > div:not([hidden])'))
    .map((line) => line.textContent));
}

// A click on a link to `text` in this page, as a search result or a shared link brings a
// visitor: the browser finds it, hidden lines included.
async function followTextLink(page, text) {
  await page.evaluate((words) => {
    document.getElementById('find')?.remove();
    const link = document.createElement('a');
    link.id = 'find';
    link.href = '#:~:text=' + encodeURIComponent(words).replace(/-/g, '%2D');
    link.textContent = 'find';
    Object.assign(link.style, { position: 'fixed', left: 0, top: 0, zIndex: 1 });
    document.body.appendChild(link);
  }, text);
  await page.click('#find');
}

// A button of the key bar, by the name it is read out by (its label, or the word for an arrow).
function barButton(page, name) {
  return page.getByRole('region', { name: 'Klawisze' }).getByRole('button', { name, exact: true });
}

// A key of the bar, tapped, until the viewer waits for the next one.
async function tapKey(page, name) {
  const before = await page.evaluate(() => wpinfoPage.keyWaits());
  await barButton(page, name).tap();
  await page.waitForFunction((waits) => wpinfoPage.keyWaits() > waits, before, { timeout: s.kWaitMs });
}

// What the visitor's storage holds for the site.
async function keptStorage(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(window.localStorage)));
}

async function expectSound(page, device) {
  await page.waitForFunction(() => wpinfoPage.audioPeakNow() > 0.02, null, { timeout: s.kWaitMs })
      .catch(() => assert.fail(`no sound from device row ${device}`));
}

// An init script: a page's worklet modules load once its audio pump has waited for them twice.
function lateWorklet() {
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = function (...args) {
    const loaded = addModule.apply(this, args);
    return new Promise((resolve, reject) => {
      const check = setInterval(() => {
        if (window.wpinfoPage && wpinfoPage.watch.workletWaits >= 2) {
          clearInterval(check);
          loaded.then(resolve, reject);
        }
      }, 5);
    });
  };
}

// The page with URL parameters, up to its first picture.
async function openPageWith(browser, site, query) {
  const page = await (await browser.newContext()).newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url + query);
  await s.waitForPicture(page);
  return { page, errors };
}

async function waitForTopLine(page, condition, what, timeout = s.kWaitMs) {
  await page.waitForFunction(condition, null, { timeout }).catch(() => {
    throw new Error(`the view never showed ${what}`);
  });
}

// A condition of the test's own side (the server's), polled until it holds.
async function waitForCondition(condition, what) {
  const until = Date.now() + s.kWaitMs;
  while (!condition()) {
    if (Date.now() > until) assert.fail(what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The page's faults as axe-core finds them, run in the page: the violations and the
// items it leaves to a person, as "rule: target: why" lines. Block and box characters
// are judged for contrast too rather than left for review. Left out: the contrast of
// the text layer over the picture, whose letters are transparent on purpose (what is
// seen is the canvas's picture, which axe cannot read), so that each of its rows is a
// background axe cannot find.
const kAxe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
async function axeFindings(page) {
  const results = await page.evaluate(async (source) => {
    if (!window.axe) (0, eval)(source);
    const contrast = window.axe._audit.checks['color-contrast'].options;
    window.axe.configure({ checks: [{ id: 'color-contrast', options: { ...contrast, ignoreUnicode: false } }] });
    const found = await window.axe.run(document, { resultTypes: ['violations', 'incomplete'] });
    const lines = (item) => item.nodes.map((node) => `${item.id}: ${node.target.join(' ')}: ${node.failureSummary || item.help}`);
    // Only a background that could not be found, never a fault of axe's own.
    const overPicture = (node) => document.querySelector(node.target[0])?.closest('#text') != null &&
      ![...node.any, ...node.all, ...node.none].some((check) => check.id === 'error-occurred');
    return [...found.violations.flatMap(lines), ...found.incomplete.flatMap((item) => lines({
      ...item, nodes: item.nodes.filter((node) => !(item.id === 'color-contrast' && overPicture(node))) }))];
  }, kAxe);
  return results;
}

const tests = {
  // The player compiled for the browser, under Node.
  async 'libxmp in WebAssembly renders the music file under Node'() {
    const check = path.join(s.kSource, 'build-web', 'platform', 'web', 'xmp_render_check.js');
    execFileSync(process.execPath, [check, path.join(s.kSite, 'WP_INFO.MOD')], { stdio: 'pipe' });
  },

  // At 5 ms a line the first and the last page stand for a second each; Home hands the
  // view to the reader, and it scrolls again only after the idle time and that second.
  async 'with ?venue the text scrolls to its last line and back without a key or a dialog until a key hands it over'(browser, site) {
    const { page, errors } = await openPageWith(browser, site, '?venue=0.005&venue-resume=1.5');
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), 7, 'the venue\'s device');
    await waitForTopLine(page, () => wpinfoPage.topLine() === 589, 'the last page', 90000);
    await waitForTopLine(page, () => wpinfoPage.topLine() === 0, 'the first page again');
    await waitForTopLine(page, () => wpinfoPage.topLine() > 0, 'a move');
    const pressed = Date.now();  // before the key, so that a late look cannot shorten the time
    await page.keyboard.press('Home');
    await waitForTopLine(page, () => wpinfoPage.topLine() === 0, 'Home\'s first page');
    await waitForTopLine(page, () => wpinfoPage.topLine() > 0, 'a move after the idle time');
    assert.ok(Date.now() - pressed >= 2500, `it scrolled again after ${Date.now() - pressed} ms`);
    assert.equal(await page.evaluate(() => wpinfoPage.watch.stored), 0, 'a device was stored');
    assert.deepEqual(errors, []);
  },

  async 'an unreadable ?venue ends the viewer and says why in the console'(browser, site) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const said = [];
    page.on('console', (message) => said.push(message.text()));
    await page.goto(site.url + '?venue=fast');
    await page.waitForFunction(() => window.wpinfoPage && wpinfoPage.watch.ended !== null, null,
                               { timeout: s.kWaitMs });
    assert.equal(await page.evaluate(() => wpinfoPage.watch.ended), 2);
    assert.ok(said.includes('wpinfo-web: --venue=fast: seconds from 0.001 to 3600 expected'),
              said.join('\n'));
  },

  // The page's parameters are the options' rows: each device as the command line reads it,
  // and parameters of no option (a link's own) left alone.
  async 'the page reads ?venue-device as the command line does and leaves other parameters alone'(browser, site) {
    for (const [spelling, device] of [['1', 1], ['covox', 1], ['pc-speaker', 0], ['speaker', 0],
                                      ['sound-blaster', 7], ['0', 0]]) {
      const { page, errors } =
          await openPageWith(browser, site, `?ref=poster&venue=60&venue-device=${spelling}`);
      assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), device, spelling);
      assert.equal(await page.evaluate(() => wpinfoPage.watch.ended), null, spelling);
      assert.deepEqual(errors, []);
      await page.context().close();
    }
  },

  async 'without a music file the start-up picture is the renderer\'s, and the text scrolls'(browser, site) {
    site.replace(kMusicFile, null);
    const { page, errors } = await s.openPage(browser, site);
    await expectTextAt(page, 0);
    await s.press(page, 'PageDown');
    await expectTextAt(page, 17);
    // Left changes nothing on the screen, so nothing is drawn.
    const draws = await page.evaluate(() => wpinfoPage.watch.draws);
    await s.press(page, 'ArrowLeft');
    assert.equal(await page.evaluate(() => wpinfoPage.watch.draws), draws);
    await s.press(page, 'End');
    await expectTextAt(page, kLastTopLine);
    assert.deepEqual(errors, []);
  },

  async 'the sound dialog, the keys of the text, the information and the device dialog show as the renderer draws them'(browser, site) {
    const { page, errors } = await s.openPage(browser, site);
    await expectCanvas(page, await s.rendererOfReported(page), 'start-up with the sound dialog');
    await chooseDevice(page, kDevices.pcSpeaker);
    await expectTextAt(page, 0);
    const steps = [['PageDown', 17], ['PageDown', 34], ['End', kLastTopLine], ['Home', 0],
      ['ArrowDown', 1], ['ArrowDown', 2], ['ArrowUp', 1], ['PageUp', 0]];
    for (const [key, topLine] of steps) {
      await s.press(page, key);
      await expectTextAt(page, topLine);
    }
    await s.press(page, 'F1');
    await expectCanvas(page, await s.rendererOfReported(page), 'the information box');
    assert.equal(await s.canvasEquals(page, s.rendererAtLine(0)), false);
    await s.press(page, 'Escape');
    await expectTextAt(page, 0);
    await s.press(page, 'F3');
    await expectCanvas(page, await s.rendererOfReported(page), 'the sound dialog after F3');
    await chooseDevice(page, kDevices.covox);
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.covox]);
    await expectTextAt(page, 0);
    assert.deepEqual(errors, []);
  },

  async 'the page fetches only its own four files, and shows the picture at 4:3 in whole steps'(browser, site) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    const fetched = [];
    page.on('request', (request) => fetched.push(request.url()));
    await page.goto(site.url);
    await s.waitForPicture(page);
    const names = ['', 'wpinfo-web.js', 'wpinfo-web.wasm', 'WP_INFO.MOD'];
    for (const name of names) assert.ok(fetched.includes(site.url + name), `${name} was not fetched`);
    const own = [...names, ...fs.readdirSync(s.kSite)].map((name) => site.url + name);
    // A data: URL is the page's own bytes, no fetch from anywhere.
    for (const url of fetched.filter((each) => !each.startsWith('data:'))) {
      assert.ok(own.includes(url), `${url} is none of the site's files`);
    }
    const shownSize = () => page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return [box.width, box.height];
    });
    assert.deepEqual(await shownSize(), [720, 540]);
    await page.setViewportSize({ width: 1600, height: 1200 });
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 1440);
    assert.deepEqual(await shownSize(), [1440, 1080]);
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, 'rgb(0, 0, 0)');
  },

  async 'Shift, Ctrl and Alt with a key give the PC\'s codes: they close the information box and do nothing else'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    let downloads = 0;
    page.on('download', () => { downloads += 1; });
    for (const key of ['Shift+F2', 'Control+PageDown', 'Alt+F3', 'Control+End']) {
      await s.press(page, key);
      await expectTextAt(page, 0);
    }
    await s.press(page, 'F1');
    await s.press(page, 'Shift+F1');
    await expectTextAt(page, 0);
    assert.equal(downloads, 0);
  },

  async 'the browser\'s own meaning of the viewer\'s keys is held back'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    await page.evaluate(() => {
      window.prevented = {};
      window.addEventListener('keydown', (event) => { window.prevented[event.key] = event.defaultPrevented; });
    });
    const keys = ['F1', 'Escape', 'F3', 'Escape', 'Home', 'End', 'PageUp', 'PageDown'];
    for (const key of keys) await s.press(page, key);
    const prevented = await page.evaluate(() => window.prevented);
    for (const key of keys) assert.equal(prevented[key], true, `${key} kept its browser meaning`);
  },

  async 'F2 hands the browser W-PARTY.NFO, byte for byte the desktop export, and keeps no copy'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: s.kWaitMs }),
      page.keyboard.press('F2')]);
    assert.equal(download.suggestedFilename(), 'W-PARTY.NFO');
    const saved = await download.path();
    assert.ok(fs.readFileSync(saved).equals(s.desktopExport()), 'the download differs from the desktop export');
    assert.equal(await page.evaluate(() => wpinfoPage.fileExists('W-PARTY.NFO')), false);
  },

  async 'the device chosen is there after a reload, without the dialog'(browser, site) {
    const { page } = await s.openPage(browser, site);
    await chooseDevice(page, kDevices.covox);
    const stored = await page.evaluate(() => wpinfoPage.watch.stored);
    await Promise.all([page.waitForEvent('download', { timeout: s.kWaitMs }), s.press(page, 'F2')]);
    assert.equal(await page.evaluate(() => wpinfoPage.watch.stored), stored, 'the export wrote the storage');
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.soundBlaster);
    await page.reload();
    await s.waitForPicture(page);
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.soundBlaster]);
    // What the browser kept: the device and nothing else.
    assert.deepEqual(await keptStorage(page), { 'wpinfo-device': String(kDeviceNumbers[kDevices.soundBlaster]) });
    await expectTextAt(page, 0);
    // The song waits at its start for the first key.
    assert.equal(await page.evaluate(() => wpinfoPage.watch.musicSeconds), 0);
    await s.press(page, 'ArrowDown');
    await expectSound(page, kDevices.soundBlaster);
  },

  async 'the music waits for the first key, then each device sounds and "Cisza" is silent'(browser, site) {
    const { page } = await s.openPage(browser, site);
    // No output is made before music is asked for: it would hold the main thread at the start.
    assert.equal(await page.evaluate(() => wpinfoPage.audioState()), 'none');
    for (const device of [kDevices.pcSpeaker, kDevices.covox, kDevices.soundBlaster]) {
      if (device !== kDevices.pcSpeaker) await s.press(page, 'F3');
      await chooseDevice(page, device);
      await expectSound(page, device);
    }
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.silence);
    // Silence suspends the output, as the desktop viewer closes its own.
    await page.waitForFunction(() => wpinfoPage.audioState() === 'suspended', null, { timeout: s.kWaitMs })
      .catch(async () => assert.fail(`the output is ${await page.evaluate(() => wpinfoPage.audioState())} in silence`));
    await s.press(page, 'ArrowDown');  // a key does not wake the output of silence
    assert.equal(await page.evaluate(() => wpinfoPage.audioState()), 'suspended');
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.covox);
    await expectSound(page, kDevices.covox);
  },

  async '"Cisza" chosen first makes no audio output, and a device chosen later starts on the worklet, even one slow to load'(browser, site) {
    // The worklet's module comes only after the music has waited for it twice.
    const { page } = await s.openPage(browser, site, { init: lateWorklet });
    await chooseDevice(page, kDevices.silence);
    await s.press(page, 'ArrowDown');
    assert.equal(await page.evaluate(() => wpinfoPage.audioState()), 'none');
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.soundBlaster);
    await expectSound(page, kDevices.soundBlaster);
    assert.equal(await page.evaluate(() => wpinfoPage.audioPath()), 'worklet');
  },

  async 'without an audio output the song plays on silently'(browser, site) {
    const context = await browser.newContext();
    await context.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
    const page = await context.newPage();
    await page.goto(site.url);
    await s.waitForPicture(page);
    await chooseDevice(page, kDevices.covox);
    assert.equal(await page.evaluate(() => wpinfoPage.audioState()), 'none');
    // Started (status 0), and moving on at real time.
    await page.waitForFunction(() => wpinfoPage.watch.musicSeconds > 0.5, null, { timeout: s.kWaitMs });
    await s.press(page, 'End');
    await expectTextAt(page, kLastTopLine);
  },

  async 'Alt+Enter switches full screen, and a double click is two clicks'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: s.kWaitMs });
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: s.kWaitMs });
    const waits = await page.evaluate(() => wpinfoPage.keyWaits());
    await page.dblclick('#view');
    await page.keyboard.press('ArrowDown');  // taken after anything the clicks did
    await page.waitForFunction((before) => wpinfoPage.keyWaits() > before, waits, { timeout: s.kWaitMs });
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.equal(await page.evaluate(() => wpinfoPage.topLine()), 1);
  },

  async 'a tap answers the sound dialog on a phone, and the music has no gap while keys come'(browser, site) {
    const { page } = await s.openPage(browser, site, { touch: true });
    const box = await page.locator('#screen').boundingBox();
    const stored = await page.evaluate(() => wpinfoPage.watch.stored);
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);  // Enter: "Cisza"
    await page.waitForFunction((before) => wpinfoPage.watch.stored > before, stored, { timeout: s.kWaitMs });
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), 255);
    await expectTextAt(page, 0);
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.covox);
    await expectSound(page, kDevices.covox);
    const until = (await audioTime(page)) + 2;
    for (let press = 0; (await audioTime(page)) < until; ++press) {
      await s.press(page, ['PageDown', 'F1', 'Escape', 'End', 'Home'][press % 5]);
    }
    assert.equal(await page.evaluate(() => wpinfoPage.watch.audioGaps), 0);
  },

  async 'a damaged music file gives silence and the whole text'(browser, site) {
    site.replace(kMusicFile, siteModule().subarray(0, 1500));
    const { page, errors } = await s.openPage(browser, site);
    await expectCanvas(page, await s.rendererOfReported(page), 'start-up with a damaged file');
    await s.press(page, 'Enter');  // answers the dialog where there is one
    await s.press(page, 'End');
    await expectTextAt(page, kLastTopLine);
    assert.equal(await page.evaluate(() => wpinfoPage.watch.musicSeconds), 0);
    assert.deepEqual(errors, []);
  },

  async 'Esc ends the viewer: a closing line, no error, and a way to start again'(browser, site) {
    site.replace(kMusicFile, null);
    const { page, errors } = await s.openPage(browser, site);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => wpinfoPage.watch.ended !== null, null, { timeout: s.kWaitMs });
    assert.equal(await page.evaluate(() => wpinfoPage.watch.ended), 0);
    assert.equal(await page.isVisible('#screen'), false);
    assert.equal(await page.isVisible('#end'), true);
    assert.deepEqual(errors, []);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await s.waitForPicture(page);
    await expectTextAt(page, 0);
  },

  async 'on a touch screen a swipe scrolls a line per text row and a tap on a key name presses it'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site, { touch: true });
    const box = await page.locator('#screen').boundingBox();
    const cell = { width: box.width / 80, height: box.height / 25 };
    const at = (column, row) => ({ x: box.x + (column + 0.5) * cell.width, y: box.y + (row + 0.5) * cell.height });
    const status = await page.evaluate(() => wpinfoPage.screen().filter((_, i) => i % 2 === 0).slice(24 * 80));
    const column = String.fromCharCode(...status).indexOf('PgDn') + 1;
    const waits = await page.evaluate(() => wpinfoPage.keyWaits());
    await page.touchscreen.tap(at(column, 24).x, at(column, 24).y);
    await page.waitForFunction((before) => wpinfoPage.keyWaits() > before, waits, { timeout: s.kWaitMs });
    await expectTextAt(page, 17);
    const cdp = await page.context().newCDPSession(page);
    const from = at(40, 20);
    const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: type === 'touchEnd' ? [] : [{ x: from.x, y }] });
    await touch('touchStart', from.y);
    for (let row = 1; row <= 3; ++row) await touch('touchMove', from.y - row * cell.height - 1);
    await touch('touchEnd');
    await page.waitForFunction(() => wpinfoPage.topLine() === 20, null, { timeout: s.kWaitMs });
    await expectTextAt(page, 20);
  },

  async 'on a phone a bar of the viewer keys, each the size of a finger, under the picture reaches F1, F2, F3 and Esc'(browser, site) {
    const { page, errors } = await s.openPage(browser, site, { context: s.kPhone });
    const picture = await page.locator('#view').boundingBox();
    const buttons = await page.locator('#bar button').evaluateAll((all) => all.map((button) => {
      const box = button.getBoundingClientRect();
      return { name: button.getAttribute('aria-label'), x: box.x, y: box.y, width: box.width, height: box.height };
    }));
    assert.equal(buttons.length, 15);
    for (const box of buttons) {
      assert.ok(box.width >= 44 && box.height >= 44, `${box.name} is ${box.width}x${box.height}`);
      assert.ok(box.y >= picture.y + picture.height, `${box.name} is not under the picture`);
    }
    await barButton(page, 'Enter').tap();  // "Cisza" in the dialog
    await page.waitForFunction(() => wpinfoPage.watch.stored > 0, null, { timeout: s.kWaitMs });
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: s.kWaitMs }),
      barButton(page, 'F2').tap()]);
    assert.ok(fs.readFileSync(await download.path()).equals(s.desktopExport()));
    await tapKey(page, 'F3');
    await expectCanvas(page, await s.rendererOfReported(page), 'the sound dialog after F3 on the bar');
    await tapKey(page, 'dół');
    await tapKey(page, 'dół');
    await tapKey(page, 'Enter');
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.covox]);
    const steps = [['PgDn', 17], ['PgDn', 34], ['PgUp', 17], ['End', kLastTopLine], ['Home', 0],
      ['dół', 1], ['góra', 0], ['PgDn', 17]];
    for (const [name, topLine] of steps) {
      await tapKey(page, name);
      await expectTextAt(page, topLine);
    }
    await tapKey(page, 'F1 - informacja');
    await expectCanvas(page, await s.rendererOfReported(page), 'the information box from the bar');
    await tapKey(page, 'Esc');  // closes the box
    await expectTextAt(page, 17);
    await barButton(page, 'Esc').tap();
    await page.waitForFunction(() => wpinfoPage.watch.ended !== null, null, { timeout: s.kWaitMs });
    assert.deepEqual(errors, []);
  },

  // Phones upright and across, down to 320 CSS pixels: every key whole on the screen and
  // the size of a finger, none under another.
  async 'on a phone of 320 CSS pixels and wider every key of the bar is on the screen, whole and the size of a finger'(browser, site) {
    site.replace(kMusicFile, null);
    for (const [width, height] of [[320, 568], [390, 844], [568, 320], [844, 390]]) {
      const { context, page } = await s.openPage(browser, site, { context: {
        viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
      const keys = await page.locator('#bar button').evaluateAll((all) => all.map((button) => {
        const box = button.getBoundingClientRect();
        const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
        return { name: button.getAttribute('aria-label'), left: box.left, top: box.top, right: box.right,
                 bottom: box.bottom, width: box.width, height: box.height, hit: hit === button };
      }));
      for (const key of keys) {
        const what = `${key.name} at ${width}x${height}: ${JSON.stringify(key)}`;
        assert.ok(key.width >= 44 && key.height >= 44, what);
        assert.ok(key.left >= 0 && key.top >= 0 && key.right <= width && key.bottom <= height, what);
        assert.ok(key.hit, `${what} is under something else`);
      }
      await context.close();
    }
  },

  async 'on a phone the reading view shows each row of the screen as text at the size chosen, the keys and a finger move it, and the picture comes back at its line'(browser, site) {
    site.replace(kMusicFile, null);
    const { page, errors } = await s.openPage(browser, site, { context: { ...s.kPhone, viewport: { width: 320, height: 568 } } });
    const table = s.mazovia();
    const exported = String.fromCharCode(...s.desktopExport()).split('\r\n')
      .map((line) => Array.from(line, (character) => table[character.charCodeAt(0)]).join(''));
    const [textRow, pageLines] = await page.evaluate(() => [wpinfoPc.textRow, wpinfoPc.pageLines]);
    const toggle = barButton(page, 'Tekst - widok do czytania');
    assert.match(await toggle.getAttribute('class'), /suggested/, 'a narrow screen\'s bar does not suggest it');
    // Each row whole: its text, none of it beyond what the view pans to.
    const rows = () => page.evaluate(() => {
      const view = document.getElementById('reading');
      const box = view.getBoundingClientRect();
      return Array.from(document.querySelectorAll('#sheet > div > div')).map((row) => {
        const range = document.createRange();
        range.selectNodeContents(row);
        const text = range.getBoundingClientRect();
        return { text: row.textContent, size: getComputedStyle(row).fontSize, left: text.left - box.left + view.scrollLeft,
                 right: text.right - box.left + view.scrollLeft, reach: view.scrollWidth,
                 pans: ['auto', 'scroll'].includes(getComputedStyle(view).overflowX),
                 oneLine: text.height < 1.5 * parseFloat(getComputedStyle(row).lineHeight),
                 colours: Array.from(row.children, (run) => [getComputedStyle(run).color, getComputedStyle(run).backgroundColor]) };
      });
    });
    const expectRows = async (top, size) => {
      const shown = await rows();
      assert.equal(shown.length, 25);
      for (const [at, row] of shown.entries()) {
        assert.equal(row.text.length, 80, `row ${at}`);
        assert.equal(row.size, size, `row ${at}`);
        assert.ok(row.left >= 0 && row.right <= row.reach + 0.5 && row.pans && row.oneLine,
                  `row ${at} is clipped or wrapped: ${JSON.stringify(row)}`);
      }
      const window = shown.slice(textRow, textRow + pageLines);
      assert.deepEqual(window.map((row) => row.text.trimEnd()), exported.slice(top, top + pageLines), `the text from line ${top}`);
      assert.ok(window.every((row) => row.colours.some(([colour, background]) => colour === 'rgb(255, 255, 255)' &&
        background === 'rgb(0, 0, 170)')), 'the text window is not white on blue');
      assert.match(shown[24].text, /PgUp, PgDn/, 'the status row');
    };
    await toggle.tap();
    assert.equal(await page.isVisible('#reading'), true);
    assert.equal(await page.isVisible('#screen'), false);
    assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
    await expectRows(0, '16px');
    await page.getByRole('button', { name: 'Większe litery' }).tap();
    await expectRows(0, '18px');
    for (let step = 0; step < 3; ++step) await page.getByRole('button', { name: 'Mniejsze litery' }).tap();
    await expectRows(0, '12px');
    const steps = [['PgDn', 17], ['dół', 18], ['góra', 17], ['End', kLastTopLine], ['PgUp', kLastTopLine - 17],
      ['Home', 0], ['PgDn', 17]];
    for (const [name, top] of steps) {
      await tapKey(page, name);
      await expectRows(top, '12px');
    }
    for (const [key, top] of [['ArrowDown', 18], ['PageDown', 35], ['End', kLastTopLine], ['PageUp', kLastTopLine - 17]]) {
      await s.press(page, key);
      await expectRows(top, '12px');
    }
    // A finger down three of the view's rows brings three lines before, as on the picture; the page stays put.
    const row = await page.locator('#reading-window > div').nth(8).boundingBox();
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: type === 'touchEnd' ? [] : [{ x: row.x + 40, y }] });
    await touch('touchStart', row.y);
    for (let moved = 1; moved <= 3; ++moved) await touch('touchMove', row.y + moved * row.height + 1);
    await touch('touchEnd');
    await page.waitForFunction((top) => wpinfoPage.topLine() === top, kLastTopLine - 20, { timeout: s.kWaitMs });
    await expectRows(kLastTopLine - 20, '12px');
    assert.equal(await page.locator('#reading').evaluate((view) => view.scrollTop), 0, 'the page scrolled');
    // Chromium's gestures take a tap that follows a swipe at once as the swipe's end: a click.
    await toggle.click();
    assert.equal(await page.isVisible('#reading'), false);
    await expectTextAt(page, kLastTopLine - 20);
    assert.equal(await page.isVisible('#screen'), true);
    assert.deepEqual(errors, []);
  },

  async 'on a phone two quick taps on a key name are two presses, two fingers are a pinch, and full screen is a key of the bar'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site, { context: s.kPhone });
    const box = await page.locator('#view').boundingBox();
    const status = await page.evaluate(() => wpinfoPage.screen().filter((_, i) => i % 2 === 0).slice(24 * 80));
    const column = String.fromCharCode(...status).indexOf('PgDn') + 1;
    const x = box.x + ((column + 0.5) * box.width) / 80;
    const y = box.y + (24.5 * box.height) / 25;
    await page.touchscreen.tap(x, y);
    await page.touchscreen.tap(x, y);
    await page.waitForFunction(() => wpinfoPage.topLine() === 34, null, { timeout: s.kWaitMs });
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    // Two fingers on the picture are the browser's pinch: no swipe, no tap.
    assert.equal(await page.locator('#view').evaluate((element) => getComputedStyle(element).touchAction), 'pinch-zoom');
    assert.doesNotMatch(await page.locator('meta[name=viewport]').getAttribute('content'), /user-scalable|maximum-scale/);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.synthesizePinchGesture', { x: box.x + box.width / 2, y: box.y + box.height / 2,
      scaleFactor: 2, gestureSourceType: 'touch' });
    await s.press(page, 'ArrowDown');  // taken after anything the fingers did
    await expectTextAt(page, 35);
    await barButton(page, 'Pełny ekran').tap();
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: s.kWaitMs });
    await expectTextAt(page, 35);
  },

  async 'the mouse wheel scrolls by lines and a click on a key name of the status row presses it'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const box = await page.locator('#view').boundingBox();
    const rowHeight = box.height / 25;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 3 * rowHeight + 1);
    await page.waitForFunction(() => wpinfoPage.topLine() === 3, null, { timeout: s.kWaitMs });
    await page.mouse.wheel(0, -rowHeight - 3);
    await page.waitForFunction(() => wpinfoPage.topLine() === 2, null, { timeout: s.kWaitMs });
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);  // not a key name: nothing
    const status = await page.evaluate(() => wpinfoPage.screen().filter((_, i) => i % 2 === 0).slice(24 * 80));
    const column = String.fromCharCode(...status).indexOf('PgDn') + 1;
    await page.mouse.click(box.x + ((column + 0.5) * box.width) / 80, box.y + (24.5 * box.height) / 25);
    await page.waitForFunction(() => wpinfoPage.topLine() === 19, null, { timeout: s.kWaitMs });
    await expectTextAt(page, 19);
  },

  async 'each pixel of the page is the area mean of the renderer\'s pixels under it, exactly, at 1, 1.5, 2 and 3 device pixels per CSS pixel'(browser, site) {
    site.replace(kMusicFile, null);
    const expected = s.rendererAtLine(0);
    const cases = [
      { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1 },
      { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1.5 },
      { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 2 },
      { viewport: { width: 1000, height: 700 }, deviceScaleFactor: 3 },
      s.kPhone,
      { ...s.kPhone, viewport: { width: 844, height: 390 } },
    ];
    for (const options of cases) {
      const what = `${options.viewport.width}x${options.viewport.height} at ${options.deviceScaleFactor}`;
      const { context, page } = await s.openPage(browser, site, { context: options });
      const shown = await page.evaluate(() => {
        const box = document.getElementById('view').getBoundingClientRect();
        const canvas = document.getElementById('screen');
        return { x: box.x, y: box.y, width: box.width, height: box.height, pixels: [canvas.width, canvas.height] };
      });
      const ratio = options.deviceScaleFactor;
      assert.deepEqual(shown.pixels, [Math.round(shown.width * ratio), Math.round(shown.height * ratio)], what);
      const png = s.decodePng(await page.screenshot({ scale: 'device' }));
      const [width, height] = shown.pixels;
      const left = Math.round(shown.x * ratio);
      const top = Math.round(shown.y * ratio);
      const cut = Buffer.alloc(width * height * 3);
      for (let row = 0; row < height; ++row) {
        png.rgb.copy(cut, row * width * 3, ((top + row) * png.width + left) * 3, ((top + row) * png.width + left + width) * 3);
      }
      assert.ok(cut.equals(s.areaScaledRgb(expected, width, height)), `the page's pixels differ at ${what}`);
      await context.close();
    }
  },

  async 'the storage of the visitor keeps the device alone: the module of the site at each start, the last choice of two tabs'(browser, site) {
    const context = await browser.newContext({ acceptDownloads: true });
    const open = async () => {
      const page = await context.newPage();
      await page.goto(site.url);
      await s.waitForPicture(page);
      return page;
    };
    const first = await open();
    const second = await open();
    await chooseDevice(first, kDevices.covox);
    await chooseDevice(second, kDevices.soundBlaster);  // the later choice
    await Promise.all([first.waitForEvent('download', { timeout: s.kWaitMs }), s.press(first, 'F2')]);
    assert.deepEqual(await keptStorage(first), { 'wpinfo-device': String(kDeviceNumbers[kDevices.soundBlaster]) });
    await first.reload();
    await s.waitForPicture(first);
    assert.equal(await first.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.soundBlaster]);
    // A new module on the site is played, with the device chosen before.
    const module = Buffer.from(siteModule());
    module.write('new song', 0, 'latin1');
    site.replace(kMusicFile, module);
    await first.reload();
    await s.waitForPicture(first);
    assert.equal(await first.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.soundBlaster]);
    const running = Buffer.from(await first.evaluate(() => Array.from(FS.readFile('WP_INFO.MOD'))));
    module[module.length - 1] = kDeviceNumbers[kDevices.soundBlaster];
    assert.ok(running.equals(module), 'the module run is not the site\'s with the device chosen');
    // No IndexedDB is needed, and none is made.
    assert.deepEqual(await first.evaluate(() => indexedDB.databases()), []);
  },

  async 'without storage, or with a refused or full one, the viewer runs and asks again on the next visit'(browser, site) {
    const refusals = [
      () => { Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } }); },
      () => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; },
      () => { delete window.indexedDB; delete window.localStorage; Object.defineProperty(window, 'localStorage', { value: undefined }); },
    ];
    for (const refusal of refusals) {
      const { context, page, errors } = await s.openPage(browser, site, { init: refusal });
      assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), 255);
      await chooseDevice(page, kDevices.covox);
      assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.covox]);
      await s.press(page, 'End');
      await expectTextAt(page, kLastTopLine);
      await page.reload();
      await s.waitForPicture(page);
      assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), 255, 'the dialog is not asked again');
      assert.deepEqual(errors, []);
      await context.close();
    }
  },

  async 'a loading line in the text-mode look shows from the first byte until the first picture'(browser, site) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const release = site.hold('/wpinfo-web.wasm');
    await page.goto(site.url, { waitUntil: 'domcontentloaded' });  // the load waits for the text
    const line = page.locator('#status');
    assert.equal(await line.textContent(), 'Wczytywanie…');
    assert.equal(await line.isVisible(), true);
    assert.deepEqual(await line.evaluate((element) => [getComputedStyle(element).color, getComputedStyle(element).backgroundColor]),
                     ['rgb(0, 0, 0)', 'rgb(170, 170, 170)']);
    release();
    await s.waitForPicture(page);
    assert.equal(await line.isVisible(), false);
    assert.equal(await page.isVisible('#screen'), true);
  },

  // Deferred, the script holds back neither the parser nor the page's first paint; the
  // description is there for a search result or a shared link.
  async 'the page is parsed and shown while its script is still on its way'(browser, site) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const release = site.hold('/wpinfo-web.js');
    const going = page.goto(site.url);
    await waitForCondition(() => site.requests('/wpinfo-web.js') > 0, 'the script was never asked for');
    await page.waitForFunction(() => document.readyState === 'interactive', null, { timeout: s.kWaitMs })
      .catch(() => assert.fail('the parser waits for the script'));
    const script = await page.evaluate(() => {
      const tag = document.querySelector('script[src="wpinfo-web.js"]');
      return { defer: tag.defer, async: tag.async, module: tag.type === 'module' };
    });
    assert.ok(script.defer || script.async || script.module, JSON.stringify(script));
    assert.equal(await page.locator('#status').isVisible(), true);
    // One line in the page's language that says what the page is, not its bare name.
    const description = await page.evaluate(() => document.querySelector('meta[name=description]').content);
    assert.match(description, /^[^\n]{50,160}$/, 'not one line of a search result\'s length');
    assert.match(description, /[ąćęłńóśźż]/, 'not in Polish');
    assert.notEqual(description, await page.evaluate(() => document.title));
    release();
    await going;
    await s.waitForPicture(page);
    await context.close();
  },

  async 'over file:// and on a failed fetch a line says what is wrong'(browser, site) {
    const cases = [
      ['file', 'file://'], ['/wpinfo-web.wasm', 'wpinfo-web.wasm (HTTP 404)'], ['/wpinfo-web.js', 'wpinfo-web.js'],
    ];
    for (const [missing, words] of cases) {
      site.restore();
      const context = await browser.newContext();
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      if (missing === 'file') {
        await page.goto('file://' + path.join(s.kSite, 'index.html'));
      } else {
        site.replace(missing, null);
        await page.goto(site.url);
      }
      await page.waitForFunction((text) => document.getElementById('status').textContent.includes(text), words,
                                 { timeout: s.kWaitMs });
      assert.match(await page.locator('#status').textContent(), /serwer.* WWW.*http:\/\/localhost/);
      assert.equal(await page.isVisible('#screen'), false);
      assert.deepEqual(errors, [], missing);
      await context.close();
    }
  },

  async 'without JavaScript a line says what is wrong'(browser, site) {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(site.url);
    assert.match(await page.locator('noscript').textContent(), /włącz JavaScript/);
  },

  async 'the keys that the viewer does not use keep their meaning in the browser'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const keys = [['ArrowLeft', { altKey: true }], ['ArrowRight', { altKey: true }], ['Home', { altKey: true }],
      ['PageUp', { ctrlKey: true }], ['PageDown', { ctrlKey: true }], ['Backspace', {}], ['Tab', {}], [' ', {}],
      ['F5', {}], ['F12', {}], ['a', { ctrlKey: true }]];
    for (const [key, modifiers] of keys) {
      const prevented = await page.evaluate(([name, held]) => {
        const event = new KeyboardEvent('keydown', { key: name, ...held, bubbles: true, cancelable: true });
        document.getElementById('screen').dispatchEvent(event);
        return event.defaultPrevented;
      }, [key, modifiers]);
      assert.equal(prevented, false, `${JSON.stringify([key, modifiers])} lost its browser meaning`);
    }
  },

  async 'the screen is text too: read by a screen reader, and a dialog as a dialog'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const cdp = await page.context().newCDPSession(page);
    const readable = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes
      .filter((node) => !node.ignored && node.role && node.name && node.name.value);
    const texts = async () => (await readable()).filter((node) => node.role.value === 'StaticText').map((node) => node.name.value);
    const lines = await textLines(page);
    // The lines of a page that no other line repeats, and are not blank.
    const ownLines = (top) => lines.slice(top, top + 17)
      .filter((line) => line.trim() && lines.indexOf(line) === lines.lastIndexOf(line));
    const expectRead = async (top) => {
      const shown = await texts();
      for (const line of ownLines(top)) assert.ok(shown.includes(line), `${line} is not read`);
      for (const line of ownLines(top === 0 ? 17 : 0)) assert.ok(!shown.includes(line), `${line} is read out of view`);
      assert.ok(shown.some((text) => text.startsWith('         góra, dół, prawo')), 'the status row is not read');
    };
    assert.ok(ownLines(0).length > 5 && ownLines(17).length > 5);
    await expectRead(0);
    assert.equal(await page.locator('#lines').getAttribute('aria-live'), null, 'a scroll would read the page again');
    await s.press(page, 'PageDown');
    await expectRead(17);
    await s.press(page, 'F1');
    assert.ok((await readable()).some((node) => node.role.value === 'dialog'), 'the information box is no dialog');
    await s.press(page, 'Escape');
    assert.ok(!(await readable()).some((node) => node.role.value === 'dialog'));
  },

  // A screen reader's view of a dialog: named after its title bar, its own rows alone,
  // focus in it, and the sound choices a list whose chosen item follows the keys.
  async 'a dialog is read as a dialog of its own rows, named after its title bar, and the sound choices as a list'(browser, site) {
    const { page, errors } = await s.openPage(browser, site);
    const cdp = await page.context().newCDPSession(page);
    const nodes = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes.filter((node) => !node.ignored);
    const named = (node) => (node.name ? node.name.value : '');
    const property = (node, name) => (node.properties || []).find((each) => each.name === name)?.value.value;
    const texts = async () => (await nodes()).filter((node) => node.role.value === 'StaticText').map(named);
    const expectList = async (chosen) => {
      const all = await nodes();
      const list = all.find((node) => node.role.value === 'listbox');
      assert.ok(list, 'no list in the sound dialog');
      assert.equal(named(list), 'Wybierz rodzaj dźwięku:');
      assert.equal(property(list, 'focused'), true, 'the list has no focus');
      const options = all.filter((node) => node.role.value === 'option');
      assert.deepEqual(options.map(named), ['0. Cisza', '1. PC-Speaker', '2. Covox w LPT1', '3. SoundBlaster']);
      assert.deepEqual(options.map((node) => property(node, 'selected')), options.map((_, at) => at === chosen));
      const active = await page.evaluate(() => document.getElementById(document.querySelector('[role=listbox]')
        .getAttribute('aria-activedescendant')).textContent);
      assert.equal(active, options[chosen].name.value);
    };
    const expectDialog = async (title) => {
      const dialogs = (await nodes()).filter((node) => node.role.value === 'dialog');
      assert.deepEqual(dialogs.map(named), title ? [title] : []);
    };
    await expectDialog('Konfiguracja');
    await expectList(0);
    for (const [key, chosen] of [['ArrowDown', 1], ['ArrowDown', 2], ['End', 3], ['ArrowUp', 2], ['Home', 0], ['ArrowDown', 1]]) {
      await s.press(page, key);
      await expectList(chosen);
    }
    await chooseDevice(page, 0);  // Enter: the item chosen, PC-Speaker
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.pcSpeaker]);
    await expectDialog(null);
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'focus is not given back');
    const behind = await texts();
    await s.press(page, 'F1');
    await expectDialog('Informacja');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'dialog');
    const read = await texts();
    for (const words of ['Informacja', 'F2  - zapis informacji do pliku', 'Autorzy:']) assert.ok(read.includes(words), `${words} is not read`);
    // Nothing of the screen behind: no banner, no text beside the box, no status row.
    for (const words of read) assert.ok(!behind.includes(words), `${words} is read from behind the box`);
    assert.ok(read.length <= 11, `${read.length} rows read in the box`);
    await s.press(page, 'Escape');
    await expectDialog(null);
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await s.press(page, 'F3');
    await expectList(0);
    await s.press(page, 'Escape');  // as on the keyboard: silence
    assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), 255);
    assert.deepEqual(errors, []);
  },

  // The live region says what a visitor's scroll brought into view, and nothing else.
  async 'a scroll is read out as the lines that came into view, and a dialog closed or the venue\'s scroll says nothing'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const cdp = await page.context().newCDPSession(page);
    const lines = await textLines(page);
    const said = async () => {
      const status = (await cdp.send('Accessibility.getFullAXTree')).nodes.find((node) => !node.ignored && node.role.value === 'status');
      assert.ok(status, 'no live region');
      return page.evaluate(() => document.getElementById('said').textContent);
    };
    await page.evaluate(() => {
      window.changes = [];
      const said = document.getElementById('said');
      new MutationObserver(() => window.changes.push(said.textContent))
        .observe(said, { childList: true, characterData: true, subtree: true });
    });
    await s.press(page, 'PageDown');
    assert.equal(await said(), lines.slice(17, 34).join('\n'));
    await s.press(page, 'ArrowDown');
    assert.equal(await said(), lines[34]);
    await s.press(page, 'ArrowUp');
    assert.equal(await said(), lines[17]);
    await s.press(page, 'End');  // far: a page at most
    assert.equal(await said(), lines.slice(kLastTopLine, kLastTopLine + 17).join('\n'));
    await s.press(page, 'F1');
    await s.press(page, 'Escape');
    assert.equal(await said(), '', 'the dialog\'s close is read out');
    // Each told once, and the dialog's open and close only emptied it.
    const told = [lines.slice(17, 34).join('\n'), lines[34], lines[17], lines.slice(kLastTopLine).join('\n'), '']
      .filter((words, at, all) => at === 0 || words !== all[at - 1]);
    assert.deepEqual(await page.evaluate(() => window.changes), told);
    // By itself the venue's view scrolls without a word.
    const venue = await openPageWith(browser, site, '?venue=0.01&venue-resume=60');
    await venue.page.evaluate(() => {
      window.changes = [];
      const said = document.getElementById('said');
      new MutationObserver(() => window.changes.push(said.textContent)).observe(said, { childList: true, subtree: true });
    });
    await waitForTopLine(venue.page, () => wpinfoPage.topLine() > 40, 'the venue\'s scroll');
    assert.deepEqual(await venue.page.evaluate(() => window.changes.filter((change) => change)), []);
  },

  // Each state a visitor meets, checked by axe-core: no violation and nothing for a person to review.
  async 'axe-core finds nothing on the first screen, the sound dialog, F1, after a scroll and in the reading view'(browser, site) {
    const findings = {};
    const audit = async (page, state) => {
      findings[state] = await axeFindings(page);
    };
    const { page: first } = await s.openPage(browser, site);  // a first visit: the sound dialog
    await audit(first, 'the sound dialog');
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    await audit(page, 'the first screen');
    await s.press(page, 'PageDown');
    await audit(page, 'after a scroll');
    await s.press(page, 'F1');
    await audit(page, 'F1');
    if (browser.kind === 'chromium') {  // a phone's touch screen and its bar are Chromium's emulation
      const phone = await s.openPage(browser, site, { context: s.kPhone });
      await barButton(phone.page, 'Tekst - widok do czytania').tap();
      await audit(phone.page, 'the reading view on a phone');
    }
    assert.deepEqual(findings, Object.fromEntries(Object.keys(findings).map((state) => [state, []])));
  },

  async 'the page\'s parts are landmarks, the banner is its title, and nothing hidden holds focus'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const cdp = await page.context().newCDPSession(page);
    const nodes = (await cdp.send('Accessibility.getFullAXTree')).nodes.filter((node) => !node.ignored);
    const roles = nodes.map((node) => node.role.value);
    for (const landmark of ['banner', 'main', 'contentinfo']) assert.ok(roles.includes(landmark), `no ${landmark}`);
    const title = await page.evaluate(() => document.title);
    assert.deepEqual(nodes.filter((node) => node.role.value === 'image').map((node) => node.name.value), [title]);
    const texts = nodes.filter((node) => node.role.value === 'StaticText').map((node) => node.name.value);
    const banner = await page.evaluate(() => Array.from(document.querySelectorAll('#above .row')).map((row) => row.textContent));
    assert.ok(banner.some((row) => row.trim()));
    assert.ok(!texts.some((words) => banner.includes(words)), 'the banner\'s blocks are read');
    assert.ok(!texts.some((words) => !words.trim()), 'white space is read');
    assert.equal(await page.evaluate(() => document.querySelector('[aria-hidden=true] :focus, [aria-hidden=true]:focus, [tabindex]:not([tabindex="-1"])[aria-hidden]')), null);
    assert.equal(await page.locator('#screen').getAttribute('tabindex'), null);
    const phone = await s.openPage(browser, site, { context: s.kPhone });
    const phoneNodes = (await (await phone.page.context().newCDPSession(phone.page)).send('Accessibility.getFullAXTree')).nodes;
    assert.ok(phoneNodes.some((node) => !node.ignored && node.role.value === 'region' && node.name.value === 'Klawisze'));
  },

  // A selection of rows copies as lines, whether the rows are the banner's, the text's or the status row.
  async 'a copy of a selection over rows gives its lines with their line breaks'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const lines = await textLines(page);
    const box = await page.locator('#view').boundingBox();
    await page.evaluate(() => {
      // What lands on the clipboard: the page's text, or the browser's own of the selection.
      document.addEventListener('copy', (event) => {
        window.copied = event.defaultPrevented ? event.clipboardData.getData('text/plain') : getSelection().toString();
      });
    });
    const cell = (column, row) => [box.x + (column * box.width) / 80, box.y + ((row + 0.5) * box.height) / 25];
    const rowText = async (row) => (row >= 7 && row < 24 ? lines[row - 7]
      : page.evaluate((at) => document.querySelectorAll('#text .row')[at].textContent, row));
    for (const [first, last] of [[2, 4], [9, 11], [5, 8], [22, 24]]) {
      await page.mouse.move(...cell(10.1, first));
      await page.mouse.down();
      await page.mouse.move(...cell(29.9, last), { steps: 5 });
      await page.mouse.up();
      await page.evaluate(() => { window.copied = null; });
      await page.keyboard.press('Control+c');
      await page.waitForFunction(() => window.copied !== null, null, { timeout: s.kWaitMs });
      const expected = [];
      for (let row = first; row <= last; ++row) {
        const words = await rowText(row);
        expected.push(row === first ? words.slice(10) : row === last ? words.slice(0, 30) : words);
      }
      assert.equal(await page.evaluate(() => window.copied), expected.join('\n'), `rows ${first} to ${last}`);
    }
  },

  // A shared link to a line far down, on a first visit: after the sound dialog, the view goes there.
  async 'a link to words far down the text brings the view there on a first visit, after the sound dialog'(browser, site) {
    const phrase = 'pani Halinka';
    for (const music of [false, true]) {
      if (!music) site.replace(kMusicFile, null);
      else site.restore();
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(site.url + '#:~:text=' + encodeURIComponent(phrase));
      await s.waitForPicture(page);
      const index = (await textLines(page)).findIndex((line) => line.includes(phrase));
      assert.ok(index > 100);
      if (music) {
        assert.equal(await page.evaluate(() => wpinfoPage.topLine()), 0, 'the dialog was not answered first');
        await chooseDevice(page, kDevices.covox);
        assert.equal(await page.evaluate(() => wpinfoPage.soundDevice()), kDeviceNumbers[kDevices.covox], 'the find chose a device');
      }
      await page.waitForFunction((line) => wpinfoPage.topLine() <= line && line < wpinfoPage.topLine() + 17, index,
                                 { timeout: s.kWaitMs }).catch(() => assert.fail(`the view did not go to line ${index} (music ${music})`));
      await expectTextAt(page, await page.evaluate(() => wpinfoPage.topLine()));
      await context.close();
    }
  },

  async 'an index.html without the frame that holds the load still starts the viewer'(browser, site) {
    // As an older site's page, kept by a service worker, would be beside a newer script.
    const page = fs.readFileSync(path.join(s.kSite, 'index.html'), 'utf8');
    const frameless = page.replace(/<iframe id="hold"[^>]*><\/iframe>/, '');
    assert.notEqual(frameless, page);
    site.replace('/index.html', Buffer.from(frameless));
    site.replace(kMusicFile, null);  // no sound dialog over the text
    const { page: viewer, errors } = await s.openPage(browser, site);
    await expectTextAt(viewer, 0);
    assert.deepEqual(errors, []);
  },

  async 'a drag over the picture selects the characters under it, and presses nothing'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    await s.press(page, 'PageDown');
    // A drag over "PgUp, PgDn" on the status row selects those characters.
    const box = await page.locator('#view').boundingBox();
    const status = await page.evaluate(() => wpinfoPage.screen().filter((_, i) => i % 2 === 0).slice(24 * 80));
    const first = String.fromCharCode(...status).indexOf('PgUp');
    const last = String.fromCharCode(...status).indexOf('PgDn') + 3;
    const y = box.y + (24.5 * box.height) / 25;
    await page.mouse.move(box.x + ((first + 0.1) * box.width) / 80, y);
    await page.mouse.down();
    await page.mouse.move(box.x + ((last + 0.9) * box.width) / 80, y, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => window.getSelection().toString()), 'PgUp, PgDn');
    assert.equal(await page.evaluate(() => wpinfoPage.topLine()), 17);  // the drag pressed nothing
  },

  async 'the browser finds a word anywhere in the text, once, and a found line brings the view to it'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const lines = await textLines(page);
    const visible = 'OFICJALNY';
    assert.ok(lines.slice(0, 17).some((line) => line.includes(visible)));
    const found = await page.evaluate((word) => {
      let count = 0;
      while (window.find(word, true, false, false) && count < 5) count += 1;
      return count;
    }, visible);
    assert.equal(found, 1, `${visible} is found ${found} times on the first page`);
    const phrase = 'pani Halinka';
    const index = lines.findIndex((line) => line.includes(phrase));
    assert.ok(index > 100 && lines.filter((line) => line.includes(phrase)).length === 1);
    await followTextLink(page, phrase);
    await page.waitForFunction((line) => wpinfoPage.topLine() <= line && line < wpinfoPage.topLine() + 17, index,
                               { timeout: s.kWaitMs });
    const top = await page.evaluate(() => wpinfoPage.topLine());
    await expectTextAt(page, top);
    // The line found is shown where the picture shows it, and the lines out of view are hidden again.
    assert.deepEqual(await shownLines(page), lines.slice(top, top + 17));
  },

  async 'a line found just below or just above the view brings the view one line on'(browser, site) {
    site.replace(kMusicFile, null);
    const { page } = await s.openPage(browser, site);
    const lines = await textLines(page);
    const rows = await page.evaluate(() => Array.from(document.querySelectorAll('#text .row')).map((row) => row.textContent));
    // A word of the line that no other line or row of the page holds.
    const ownWord = (index) => lines[index].split(/[^\p{L}]+/u).find((word) => word.length >= 5 &&
      [...lines, ...rows].filter((text) => text.toLowerCase().includes(word.toLowerCase())).length === 1);
    const lineWithOwnWord = (from) => {
      let index = from;
      while (!ownWord(index)) index += 1;
      return index;
    };
    const scrollTo = async (top) => {
      while (await page.evaluate(() => wpinfoPage.topLine()) < top) await s.press(page, 'ArrowDown');
      assert.equal(await page.evaluate(() => wpinfoPage.topLine()), top);
    };
    const expectFoundAt = async (index, top) => {
      await followTextLink(page, ownWord(index));
      await waitForTopLine(page, `wpinfoPage.topLine() === ${top}`,
                           `line ${index} found from the top line ${top}`);
      await expectTextAt(page, top);
    };
    const below = lineWithOwnWord(17);  // the first line under a view from line below - 17
    await scrollTo(below - 17);
    await expectFoundAt(below, below - 16);
    const above = lineWithOwnWord(below - 15);  // the line over a view from line above + 1
    await scrollTo(above + 1);
    await expectFoundAt(above, above);
  },

  async 'a visitor who opened the page once reads it again offline, and a new version of the site replaces the kept one'(browser, site) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(site.url);
    await s.waitForPicture(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const module = Buffer.from(siteModule());
    module.write('new song', 0, 'latin1');
    site.replace(kMusicFile, module);
    await page.reload();  // with the network: the site's new module
    await s.waitForPicture(page);
    const running = async () => Buffer.from(await page.evaluate(() => Array.from(FS.readFile('WP_INFO.MOD'))));
    assert.ok((await running()).equals(module), 'the new module was not fetched');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: s.kWaitMs });
    await s.goOffline(browser, context, site);
    await page.reload();
    await s.waitForPicture(page);
    await expectCanvas(page, await s.rendererOfReported(page), 'the page offline');
    assert.ok((await running()).equals(module), 'offline, the kept module is not the newest');
    await s.press(page, 'Enter');
    await s.press(page, 'End');
    await expectTextAt(page, kLastTopLine);
    assert.deepEqual(errors, []);
    // To the home screen: the manifest names the page and its icon.
    const manifest = JSON.parse(fs.readFileSync(path.join(s.kSite, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.start_url, './');
    assert.ok(fs.existsSync(path.join(s.kSite, manifest.icons[0].src)));
  },

  async 'a first visit fetches the music file once, and the next visit without a network still has it'(browser, site) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await s.waitForPicture(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await s.waitUntilKept(page, 'WP_INFO.MOD');
    assert.equal(site.requests(kMusicFile), 1, 'the music file was fetched more than once');
    await s.goOffline(browser, context, site);
    await page.reload();
    await s.waitForPicture(page);
    const running = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('WP_INFO.MOD'))));
    assert.ok(running.equals(siteModule()), 'offline, the kept module is not the site\'s');
    await context.close();
  },

  // A static server without cache headers lets the browser keep a file by its age (a
  // tenth of the time since it changed): files days old would be shown for hours.
  async 'a changed site on a server without cache headers reaches a returning visitor on the next visit'(browser) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-plain-'));
    const dateFiles = (daysAgo) => {
      const date = new Date(Date.now() - daysAgo * 24 * 3600 * 1000);
      for (const name of fs.readdirSync(folder)) fs.utimesSync(path.join(folder, name), date, date);
    };
    fs.cpSync(s.kSite, folder, { recursive: true });
    dateFiles(10);
    const site = await s.servePlainly(folder);
    try {
      const context = await browser.newContext();
      const visit = async () => {
        const page = await context.newPage();
        await page.goto(site.url);
        await s.waitForPicture(page);
        return page;
      };
      const first = await visit();
      await first.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: s.kWaitMs });
      await first.close();
      // The new site: its page, its script and its module, written two days ago.
      const edit = (name, change) => fs.writeFileSync(path.join(folder, name), change(fs.readFileSync(path.join(folder, name))));
      edit('index.html', (bytes) => Buffer.from(bytes.toString('utf8').replace(/<title>[^<]*</, '<title>Nowa strona<')));
      edit('wpinfo-web.js', (bytes) => Buffer.concat([bytes, Buffer.from('\nwindow.siteEdition = 2;\n')]));
      const module = Buffer.from(siteModule());
      module.write('new song', 0, 'latin1');
      fs.writeFileSync(path.join(folder, 'WP_INFO.MOD'), module);
      dateFiles(2);
      const next = await visit();
      assert.equal(await next.evaluate(() => document.title), 'Nowa strona', 'the kept page was shown');
      assert.equal(await next.evaluate(() => window.siteEdition), 2, 'the kept script was run');
      const running = Buffer.from(await next.evaluate(() => Array.from(FS.readFile('WP_INFO.MOD'))));
      assert.ok(running.equals(module), 'the kept module was played');
      await context.close();
    } finally {
      await site.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },

  async 'a server that sends the precompressed files gives the same page'(browser) {
    const site = await s.serveSite(s.kSite, { compressed: true });
    try {
      const context = await browser.newContext();
      const page = await context.newPage();
      const encodings = new Map();
      page.on('response', async (response) => {
        encodings.set(new URL(response.url()).pathname, (await response.allHeaders())['content-encoding']);
      });
      await page.goto(site.url);
      await s.waitForPicture(page);
      for (const name of ['/', '/wpinfo-web.js', '/wpinfo-web.wasm', '/WP_INFO.MOD']) {
        assert.equal(encodings.get(name), 'br', `${name} was not sent precompressed`);
      }
      await expectCanvas(page, await s.rendererOfReported(page), 'start-up from the precompressed files');
      const running = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('WP_INFO.MOD'))));
      assert.ok(running.equals(siteModule()));
      await context.close();
    } finally {
      await site.close();
    }
  },

  async 'a hidden and busy tab plays on from the worklet without a gap, and a stop empties the worklet at once'(browser, site) {
    const { page, errors } = await s.openPage(browser, site, { init: s.hiddenTab });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    await chooseDevice(page, kDevices.covox);
    await expectSound(page, kDevices.covox);
    // The output made at the choice: the music starts on the worklet, not on the buffers.
    assert.equal(await page.evaluate(() => wpinfoPage.audioPath()), 'worklet');
    const seconds = 15;
    const from = await audioTime(page);
    const sent = await page.evaluate(() => wpinfoPage.watch.musicSeconds);
    await page.waitForFunction((until) => wpinfoPage.audioTime() >= until, from + seconds,
                               { timeout: s.kWaitMs + seconds * 4000, polling: 250 });
    // Sent over the time, give or take what was ahead at either end (a hidden tab keeps 2.5 s).
    const played = (await page.evaluate(() => wpinfoPage.watch.musicSeconds)) - sent;
    assert.ok(played >= seconds - 3, `${played} s of music sent in ${seconds} s`);
    assert.equal(await page.evaluate(() => wpinfoPage.watch.audioGaps), 0, 'the music had gaps');
    await expectSound(page, kDevices.covox);
    // F3 stops the music: the worklet empties, and the output is suspended once it has.
    await s.press(page, 'F3');
    await page.waitForFunction(() => wpinfoPage.audioState() === 'suspended', null, { timeout: s.kWaitMs });
    await chooseDevice(page, kDevices.soundBlaster);
    await expectSound(page, kDevices.soundBlaster);
    assert.deepEqual(errors, []);
  },
  ...require('./party_site.js').tests,
};

// Each case runs in both browsers but for these, which say why not in Firefox.
const kNoSound = 'headless firefox-esr starts no audio here: AudioContext.resume() never settles, '
  + 'a null audio back end and autoplay allowed too';
const kNoTouch = 'a touch screen and a phone are emulated over Chromium\'s DevTools protocol alone';
const kNotInFirefox = {
  ...require('./party_site.js').notInFirefox,
  'libxmp in WebAssembly renders the music file under Node': 'it runs under Node alone, as the chromium case does',
  'the device chosen is there after a reload, without the dialog': kNoSound,
  'the music waits for the first key, then each device sounds and "Cisza" is silent': kNoSound,
  '"Cisza" chosen first makes no audio output, and a device chosen later starts on the worklet, even one slow to load': kNoSound,
  'a hidden and busy tab plays on from the worklet without a gap, and a stop empties the worklet at once':
    `${kNoSound}; and a busy tab is Chromium's CPU throttling`,
  'a tap answers the sound dialog on a phone, and the music has no gap while keys come': kNoTouch,
  'on a touch screen a swipe scrolls a line per text row and a tap on a key name presses it': kNoTouch,
  'on a phone a bar of the viewer keys, each the size of a finger, under the picture reaches F1, F2, F3 and Esc':
    kNoTouch,
  'on a phone two quick taps on a key name are two presses, two fingers are a pinch, and full screen is a key of the bar':
    kNoTouch,
  'on a phone of 320 CSS pixels and wider every key of the bar is on the screen, whole and the size of a finger': kNoTouch,
  'on a phone the reading view shows each row of the screen as text at the size chosen, the keys and a finger move it, and the picture comes back at its line':
    kNoTouch,
  'the screen is text too: read by a screen reader, and a dialog as a dialog':
    'it reads Chromium\'s accessibility tree over its DevTools protocol',
  'a dialog is read as a dialog of its own rows, named after its title bar, and the sound choices as a list':
    'it reads Chromium\'s accessibility tree over its DevTools protocol',
  'a scroll is read out as the lines that came into view, and a dialog closed or the venue\'s scroll says nothing':
    'it reads Chromium\'s accessibility tree over its DevTools protocol',
  'the page\'s parts are landmarks, the banner is its title, and nothing hidden holds focus':
    'it reads Chromium\'s accessibility tree over its DevTools protocol',
  'offline after a first visit, a party\'s page keeps its pack file and shows the newer one once back online':
    'firefox-esr\'s forced offline refuses a no-store fetch before the worker sees it, so its network goes down as the server closes, which does not come back',
  'without JavaScript a line says what is wrong':
    'firefox-esr\'s WebDriver BiDi cannot turn JavaScript off for one page (no emulation.setScriptingEnabled)',
};

// A case as listed, run and skipped: its browser, a dot, its name.
function listedName(kind, name) {
  return `${kind}.${name}`;
}

function listed() {
  return s.kBrowsers.flatMap((kind) => Object.keys(tests).map((name) => listedName(kind, name)));
}

function caseOf(listedCase) {
  const dot = listedCase.indexOf('.');
  return { kind: listedCase.slice(0, dot), name: listedCase.slice(dot + 1) };
}

// One test with its own browser and server, so that no test leans on another; a
// test that cannot run in the browser is skipped with the reason.
async function runTest(listedCase) {
  const { kind, name } = caseOf(listedCase);
  if (kind === 'firefox' && kNotInFirefox[name]) {
    console.log(`[ SKIPPED  ] ${listedCase}: ${kNotInFirefox[name]}`);
    return 'skipped';
  }
  const browser = await s.launchBrowser(kind);
  const site = await s.serveSite(s.kSite);
  const began = Date.now();
  try {
    await tests[name](browser, site);
    console.log(`[  PASSED  ] ${listedCase} (${Date.now() - began} ms)`);
    return 'passed';
  } catch (error) {
    console.log(`[  FAILED  ] ${listedCase}\n${error.stack}`);
    return 'failed';
  } finally {
    await browser.close().catch(() => {});
    await site.close();
  }
}

const kSkipped = 77;  // CTest's SKIP_RETURN_CODE for these tests

async function runTests(names) {
  const known = new Set(listed());
  const unknown = names.filter((name) => !known.has(name));
  for (const name of unknown) console.error(`no test ${name}`);
  const chosen = names.length ? names.filter((name) => known.has(name)) : [...known];
  const counts = { passed: 0, failed: 0, skipped: 0 };
  for (const name of chosen) counts[await runTest(name)] += 1;
  console.log(`${counts.passed} passed, ${counts.failed} failed, ${counts.skipped} skipped`);
  if (counts.failed || unknown.length) return 1;
  return counts.skipped === chosen.length && chosen.length ? kSkipped : 0;
}

async function main() {
  const args = process.argv.slice(2);
  if (args[0] === '--list') {
    for (const name of listed()) console.log(name);
    return;
  }
  if (args[0] === '--only') {
    if (args.length !== 2) throw new Error('--only takes one test name');
    process.exitCode = await runTests([args[1]]);
    return;
  }
  if (args[0] === '--bench') {
    const { runBench } = require('./bench.js');
    await runBench(args.includes('--short'));
    return;
  }
  if (args[0] === '--screenshot') {
    await takeScreenshots(args[1]);
    return;
  }
  const unknown = args.filter((name) => !listed().includes(name));
  if (unknown.length) {
    console.error(`no such test: ${unknown.join(', ')}`);
    process.exitCode = 2;
    return;
  }
  process.exitCode = await runTests(args);
}

// The page at its first visit, as the README shows it: on a desktop at 720x540, and
// on a phone upright and across.
async function takeScreenshots(folder) {
  const browser = await s.launchBrowser();
  const site = await s.serveSite(s.kSite);
  try {
    const shots = [
      ['web-screenshot.png', { viewport: { width: 720, height: 540 } }, '#screen'],
      ['web-phone-upright.png', s.kPhone, 'body'],
      ['web-phone-across.png', { ...s.kPhone, viewport: { width: 844, height: 390 } }, 'body'],
    ];
    for (const [name, options, shown] of shots) {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      await page.goto(site.url);
      await s.waitForPicture(page);
      await page.locator(shown).screenshot({ path: path.join(folder, name), scale: 'css' });
      await context.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
