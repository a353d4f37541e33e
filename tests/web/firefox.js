'use strict';
// Headless Debian firefox-esr under puppeteer-core over WebDriver BiDi, behind the
// few calls of playwright-core's browser, context and page that the tests make, so
// that one case runs in either browser. Downloads land in a folder of the browser's
// own and are taken when whole.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const kStartMs = 120000;  // a first start on 2 busy cores

// The first of the programs found on PATH.
function findOnPath(names) {
  for (const name of names) {
    for (const folder of (process.env.PATH || '').split(':')) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH`);
}

// The files of the folder once no download is under way: Firefox writes into a
// NAME.part of a name of its own, makes an empty file of the name given, then
// moves the part over it.
function wholeFiles(folder) {
  if (!fs.existsSync(folder)) return [];  // the browser has closed
  const names = fs.readdirSync(folder);
  if (names.some((name) => name.endsWith('.part'))) return [];
  return names.filter((name) => fs.statSync(path.join(folder, name), { throwIfNoEntry: false })?.size > 0);
}

// Calls `handler` with each file that becomes whole in the folder, once.
function watchDownloads(folder, handler) {
  const seen = new Set(wholeFiles(folder));
  const look = () => {
    for (const name of wholeFiles(folder)) {
      if (seen.has(name)) continue;
      seen.add(name);
      handler({ suggestedFilename: () => name, path: async () => path.join(folder, name) });
    }
  };
  const watcher = fs.watch(folder, look);
  const every = setInterval(look, 100);  // a rename that the watcher merged with another event
  return () => { watcher.close(); clearInterval(every); };
}

function locator(page, selector) {
  const inPage = (fn, arg) => page.$eval(selector, fn, arg);
  return {
    boundingBox: () => inPage((element) => {
      const box = element.getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height };
    }),
    textContent: () => inPage((element) => element.textContent),
    evaluate: (fn, arg) => inPage(fn, arg),
    isVisible: async () => {
      if (!(await page.$(selector))) return false;
      return inPage((element) => {
        const box = element.getBoundingClientRect();
        return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
      });
    },
  };
}

// playwright-core's "Shift+F2" as puppeteer's presses.
async function pressCombination(keyboard, combination) {
  const keys = combination.length > 1 ? combination.split('+') : [combination];
  const held = keys.slice(0, -1);
  for (const key of held) await keyboard.down(key);
  await keyboard.press(keys[keys.length - 1]);
  for (const key of held.reverse()) await keyboard.up(key);
}

// `watches` collects the stops of the page's download watchers, for the browser's close.
function wrapPage(page, context, downloads, watches) {
  const wrapped = {
    context: () => context,
    goto: (url, options) => page.goto(url, options),
    reload: () => page.reload(),
    waitForNavigation: () => page.waitForNavigation(),
    evaluate: (fn, arg) => (arg === undefined ? page.evaluate(fn) : page.evaluate(fn, arg)),
    waitForFunction: (fn, arg, options = {}) => page.waitForFunction(
        fn, { timeout: options.timeout ?? 30000, polling: options.polling ?? 'raf' }, arg),
    click: (selector) => page.click(selector),
    dblclick: (selector) => page.click(selector, { count: 2 }),
    isVisible: (selector) => locator(page, selector).isVisible(),
    locator: (selector) => locator(page, selector),
    setViewportSize: (size) => page.setViewport(size),
    screenshot: () => page.screenshot(),
    keyboard: {
      press: (combination) => pressCombination(page.keyboard, combination),
    },
    mouse: {
      move: (x, y, options) => page.mouse.move(x, y, options),
      down: () => page.mouse.down(),
      up: () => page.mouse.up(),
      click: (x, y) => page.mouse.click(x, y),
      // WebDriver's wheel takes whole pixels.
      wheel: (deltaX, deltaY) => page.mouse.wheel({ deltaX: Math.round(deltaX), deltaY: Math.round(deltaY) }),
    },
    on(event, handler) {
      if (event === 'download') {
        watches.push(watchDownloads(downloads, handler));
      } else if (event === 'response') {
        page.on(event, (response) => handler({ url: () => response.url(), allHeaders: async () => response.headers() }));
      } else {
        page.on(event, handler);
      }
    },
    waitForEvent(event, options = {}) {
      if (event !== 'download') throw new Error(`no waiting for ${event} in firefox`);
      return new Promise((resolve, reject) => {
        const stop = watchDownloads(downloads, (download) => { stop(); clearTimeout(late); resolve(download); });
        const late = setTimeout(() => { stop(); reject(new Error('no download')); }, options.timeout ?? 30000);
      });
    },
    close: () => page.close(),
  };
  return wrapped;
}

async function launchFirefox() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-firefox-'));
  const downloads = path.join(home, 'downloads');
  fs.mkdirSync(downloads);
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: findOnPath(['firefox-esr', 'firefox']),
    headless: true,
    timeout: kStartMs,
    protocolTimeout: kStartMs,
    // HOME of its own: as root, Firefox reads and writes what is under HOME.
    env: { ...process.env, HOME: home, MOZ_HEADLESS: '1' },
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
    },
  });
  const watches = [];
  return {
    kind: 'firefox',
    async newContext(options = {}) {
      const context = await browser.createBrowserContext();
      const scripts = [];
      const wrapped = {
        addInitScript: async (script) => { scripts.push(script); },
        newCDPSession: () => { throw new Error('firefox has no CDP'); },
        async newPage() {
          const page = await context.newPage();
          for (const script of scripts) await page.evaluateOnNewDocument(script);
          if (options.viewport) {
            await page.setViewport({ ...options.viewport, deviceScaleFactor: options.deviceScaleFactor ?? 1 });
          }
          return wrapPage(page, wrapped, downloads, watches);
        },
        close: () => context.close(),
      };
      return wrapped;
    },
    async close() {
      for (const stop of watches) stop();
      try {
        await browser.close();
      } finally {
        fs.rmSync(home, { recursive: true, force: true });
      }
    },
  };
}

module.exports = { launchFirefox, findOnPath };
