'use strict';
// The browser tests of wpinfo-web, in headless chromium against the site on
// 127.0.0.1, each with its own browser and server; `--bench` measures the figures
// instead, `--screenshot` writes the README's pictures.
//   node tests/web/run.js [--list | --only <test name> | test name...]
//   node tests/web/run.js --bench [--short] | --screenshot <folder>
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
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

// What the visitor's storage holds for the site.
async function keptStorage(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(window.localStorage)));
}

async function expectSound(page, device) {
  await page.waitForFunction(() => wpinfoPage.audioPeakNow() > 0.02, null, { timeout: s.kWaitMs })
      .catch(() => assert.fail(`no sound from device row ${device}`));
}

const tests = {
  // The player compiled for the browser, under Node.
  async 'libxmp in WebAssembly renders the music file under Node'() {
    const check = path.join(s.kSource, 'build-web', 'platform', 'web', 'xmp_render_check.js');
    execFileSync(process.execPath, [check, path.join(s.kSite, 'WP_INFO.MOD')], { stdio: 'pipe' });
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
    assert.deepEqual([...fetched].sort(), names.map((name) => site.url + name).sort());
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
    assert.notEqual(await page.evaluate(() => wpinfoPage.audioState()), 'running');
    for (const device of [kDevices.pcSpeaker, kDevices.covox, kDevices.soundBlaster]) {
      if (device !== kDevices.pcSpeaker) await s.press(page, 'F3');
      await chooseDevice(page, device);
      await expectSound(page, device);
    }
    await s.press(page, 'F3');
    await chooseDevice(page, kDevices.silence);
    // What was queued before has played out after a moment of the audio clock.
    await waitForAudioTime(page, (await audioTime(page)) + 0.5);
    const peaks = [];
    for (let look = 0; look < 5; ++look) {
      await waitForAudioTime(page, (await audioTime(page)) + 0.05);
      peaks.push(await page.evaluate(() => wpinfoPage.audioPeakNow()));
    }
    assert.deepEqual(peaks, [0, 0, 0, 0, 0]);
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
    await page.dblclick('#screen');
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
};

// One test with its own browser and server, so that no test leans on another.
async function runTest(name) {
  const browser = await s.launchBrowser();
  const site = await s.serveSite(s.kSite);
  const began = Date.now();
  try {
    await tests[name](browser, site);
    console.log(`[  PASSED  ] ${name} (${Date.now() - began} ms)`);
    return true;
  } catch (error) {
    console.log(`[  FAILED  ] ${name}\n${error.stack}`);
    return false;
  } finally {
    await browser.close().catch(() => {});
    await site.close();
  }
}

async function runTests(names) {
  const unknown = names.filter((name) => !tests[name]);
  for (const name of unknown) console.error(`no test ${name}`);
  const chosen = names.length ? names.filter((name) => tests[name]) : Object.keys(tests);
  let passed = 0;
  for (const name of chosen) passed += (await runTest(name)) ? 1 : 0;
  console.log(`${passed} of ${chosen.length} browser tests passed`);
  return passed === chosen.length && unknown.length === 0;
}

async function main() {
  const args = process.argv.slice(2);
  if (args[0] === '--list') {
    for (const name of Object.keys(tests)) console.log(name);
    return;
  }
  if (args[0] === '--only') {
    if (args.length !== 2) throw new Error('--only takes one test name');
    if (!(await runTests([args[1]]))) process.exitCode = 1;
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
  if (!(await runTests(args))) process.exitCode = 1;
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
