'use strict';
// Headless Debian chromium under playwright-core (or firefox-esr, see firefox.js),
// the site on 127.0.0.1, and what a test reads from the page: the canvas, the
// core's screen, the files.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { areaScaledRgb } = require('./area_scale.js');
const { decodePng } = require('./png.js');
const { serveSite, servePlainly } = require('./server.js');

const kSource = path.resolve(__dirname, '..', '..');
const kSite = path.join(kSource, 'build-web', 'site');
// The desktop renderer and exporter, from the web build's own native build.
const kNativeTools = path.join(kSource, 'build-web', 'native', 'tools');
const kRenderScreen = path.join(kNativeTools, 'render_screen');
const kExportText = path.join(kNativeTools, 'export_text');
const kWaitMs = 20000;  // a busy machine; every wait is for a condition

const kBrowsers = ['chromium', 'firefox'];

// Debian's chromium, for playwright-core and for Lighthouse.
function chromiumPath() {
  return require('./firefox.js').findOnPath(['chromium', 'chromium-browser']);
}

// A browser of `kind`, with its kind written on it.
async function launchBrowser(kind = 'chromium') {
  if (kind === 'firefox') return require('./firefox.js').launchFirefox();
  const { chromium } = require('playwright-core');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath(), args,
                                          headless: true });
  browser.kind = 'chromium';
  return browser;
}

// A tab in the background, as far as the page can tell: hidden, and its timers
// run at most once a second. For an init script.
function hiddenTab() {
  const every = window.setInterval;
  window.setInterval = (callback, ms, ...rest) => every(callback, Math.max(ms || 0, 1000), ...rest);
  Object.defineProperty(document, 'hidden', { get: () => true });
  Object.defineProperty(document, 'visibilityState', { get: () => 'hidden' });
  window.addEventListener('load', () => document.dispatchEvent(new Event('visibilitychange')));
}

// A phone held upright, as the README shows it.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Firefox's forced offline (WebDriver BiDi's, as the browser's "Work Offline") refuses a
// no-store fetch before the service worker sees it; a network that is down does not.
async function goOffline(browser, context, site) {
  if (browser.kind === 'firefox') await site.close();
  else await context.setOffline(true);
}

// The Mazovia code page as data/codepage.h writes it: code page 437 with the Polish letters.
function mazovia() {
  const header = fs.readFileSync(path.join(kSource, 'data', 'codepage.h'), 'utf8');
  const cp437 = /kCp437 = \{([^}]*)\}/.exec(header)[1].replace(/\/\/.*$/gm, '').match(/0x[0-9A-F]{4}/g);
  const table = cp437.map((letter) => String.fromCodePoint(Number(letter)));
  for (const polish of header.matchAll(/\{(0x[0-9A-F]{2}), U'(.)'\}/g)) table[Number(polish[1])] = polish[2];
  return table;
}

// A fresh browser context (its own storage) on the site, up to the first picture.
async function openPage(browser, site, options = {}) {
  const context = await browser.newContext({
    acceptDownloads: true, hasTouch: !!options.touch, ...(options.context || {}),
  });
  if (options.init) await context.addInitScript(options.init);
  if (options.clock !== undefined) await context.clock.setFixedTime(options.clock);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await waitForPicture(page);
  return { context, page, errors };
}

// The first picture, and what the page does once it is shown: the text layer, the audio output.
async function waitForPicture(page) {
  await page.waitForFunction(() => window.wpinfoPage && window.wpinfoPage.watch.settledMs !== null, null,
                             { timeout: kWaitMs });
}

// Presses a key and waits until the core waits for the next one with a redrawn screen
// (or, for keys that change nothing shown, until it has taken the key).
async function press(page, key) {
  const before = await page.evaluate(() => wpinfoPage.keyWaits());
  await page.keyboard.press(key);
  await page.waitForFunction((waits) => wpinfoPage.keyWaits() > waits || wpinfoPage.watch.ended !== null,
                             before, { timeout: kWaitMs });
}

// What the canvas holds, at its own size (the device pixels it covers).
async function canvasPicture(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// The canvas against a picture of the renderer ({ width, height, rgb }) at the canvas's size.
async function canvasEquals(page, picture) {
  const shown = await canvasPicture(page);
  return shown.rgb.equals(areaScaledRgb(picture, shown.width, shown.height));
}

// The picture that `renderer` (the desktop renderer of a build) draws with `args`.
function rendered(args, renderer = kRenderScreen) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-web-'));
  const png = path.join(folder, 'screen.png');
  try {
    execFileSync(renderer, [png, ...args]);
    return decodePng(fs.readFileSync(png));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The desktop renderer's picture of the text from `topLine`, as the viewer draws it.
function rendererAtLine(topLine) {
  return rendered([String(topLine)]);
}

// The desktop renderer's picture of the screen memory and font the page's core reports.
async function rendererOfReported(page) {
  const memory = await page.evaluate(() => wpinfoPage.screen().concat(wpinfoPage.font()));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-web-'));
  const dump = path.join(folder, 'memory.bin');
  try {
    fs.writeFileSync(dump, Buffer.from(memory));
    return rendered(['--memory', dump]);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function desktopExport() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-web-'));
  const file = path.join(folder, 'W-PARTY.NFO');
  try {
    execFileSync(kExportText, [file]);
    return fs.readFileSync(file);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Until the page's service worker keeps `name` in its cache. Polled here: waitForFunction
// would take the promise that an async check gives for a true answer, and pass at once.
async function waitUntilKept(page, name) {
  for (const until = Date.now() + kWaitMs; !(await page.evaluate(async (file) => (await caches.match(file)) !== undefined, name));) {
    if (Date.now() > until) throw new Error(`the service worker keeps no ${name}`);
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
}

module.exports = {
  kSite, kSource, kWaitMs, kPhone, kBrowsers, hiddenTab, chromiumPath, launchBrowser, serveSite, servePlainly, goOffline, openPage,
  waitForPicture, press, mazovia, waitUntilKept,
  canvasPicture, areaScaledRgb, canvasEquals, rendered, rendererAtLine, rendererOfReported, desktopExport,
  decodePng,
};
