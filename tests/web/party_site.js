'use strict';
// The cases of a party's site: the generic site (no sheet of its own) with the second
// pack's pack file and music, and its index.html from `page_facts --party`, as the kit
// puts a party's site together; and the default site naming that pack file the same way.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./session.js');

const kBuild = path.join(s.kSource, 'build-web');
const kGenericSite = path.join(kBuild, 'generic', 'site');
const kPageFacts = path.join(kBuild, 'generic', 'platform', 'web', 'page_facts.js');
const kPackConverter = path.join(kBuild, 'native', 'kit', 'pack_converter');
const kPack = path.join(s.kSource, 'tests', 'second_pack');
const kPackFile = 'pixelsommer.wpk';

// A setting of the pack's pack.ini, as its author wrote it.
function packSetting(key) {
  const line = fs.readFileSync(path.join(kPack, 'pack.ini'), 'utf8').split('\n')
    .find((text) => text.startsWith(key + ' = '));
  return line.slice(key.length + 3).replace(/^"(.*)"$/, '$1');
}

// The lines of the pack's info.txt with German letters and no tab inside, as its author wrote them.
function germanLines() {
  return fs.readFileSync(path.join(kPack, 'info.txt'), 'utf8').split('\n')
    .map((line) => line.replace(/^\t+/, '').trimEnd())
    .filter((line) => /[äöüßÄÖÜÅ]/.test(line) && !line.includes('\t'));
}

// The site of `from` with the files of the pack in the folder `pack` in the folder `site`,
// as the kit puts a party's site together: its pack file, its music, and its index.html and
// manifest from `page_facts --party`; `work` takes the converter's output. Gives the pack
// file's name.
function makePartySite(from, pack, site, work) {
  execFileSync(kPackConverter, [pack, work], { stdio: 'pipe' });
  const packFile = fs.readdirSync(work).find((name) => name.endsWith('.wpk'));
  fs.mkdirSync(site, { recursive: true });
  for (const name of fs.readdirSync(from).filter((file) => !/\.(br|gz)$/.test(file))) {
    fs.copyFileSync(path.join(from, name), path.join(site, name));
  }
  for (const name of [packFile, 'WP_INFO.MOD']) fs.copyFileSync(path.join(work, name), path.join(site, name));
  execFileSync(process.execPath, [kPageFacts, '--party', path.join(from, 'index.html'),
    path.join(site, packFile), path.join(site, 'index.html'), path.join(site, 'manifest.webmanifest')],
  { stdio: 'pipe' });
  return packFile;
}

// The site of `from` with the files of `pack` (the second pack's), in a folder of its own that
// `use` is given; with `bare`, its index.html only names the pack file, and keeps the
// template's title.
async function withPartySite(from, use, bare = false, pack = kPack) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-party-'));
  const site = path.join(folder, 'site');
  try {
    makePartySite(from, pack, site, path.join(folder, 'pack'));
    if (bare) {
      const page = fs.readFileSync(path.join(from, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(site, 'index.html'),
                       page.replace('<title>', `<meta name="wpinfo-pack" content="${kPackFile}">\n<title>`));
    }
    const server = await s.serveSite(site);
    try {
      await use(server, site);
    } finally {
      await server.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function textOf(page, selector) {
  return page.evaluate((chosen) => document.querySelector(chosen).textContent, selector);
}

// The desktop renderer's picture of the pack file that the site serves.
async function expectPackPicture(page, packFile, args, what) {
  assert.ok(await s.canvasEquals(page, s.rendered([`--pack=${packFile}`, ...args])),
            `the canvas is not the second pack's ${what}`);
}

// The line the page shows in place of the viewer: it has none to show.
async function expectFault(page, words) {
  await page.waitForFunction((expected) => document.getElementById('status').textContent.includes(expected),
                             words, { timeout: s.kWaitMs })
    .catch(async () => assert.fail(`the page says "${await textOf(page, '#status')}", not "${words}"`));
  assert.equal(await page.evaluate(() => wpinfoPage.watch.draws), 0, 'a sheet was shown');
  assert.equal(await page.isVisible('#view'), false);
  assert.equal(await page.isVisible('#status'), true);
}

// Until the service worker has kept the site under `name`; a promise that a page's function
// gives is no answer to waitForFunction.
async function waitForKeptSite(page, name) {
  for (const until = Date.now() + s.kWaitMs; !(await page.evaluate(() => caches.keys())).includes(name);) {
    if (Date.now() > until) assert.fail(`no site kept as ${name}: ${await page.evaluate(() => caches.keys())}`);
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
}

// The second pack looked for every second, and its newer version: another title and a new line.
const kPauseS = 1;
const kNewerTitle = 'Pixelsommer 2027 – Neu';
const kNewerLine = 'Neu am Hafen: Einlass schon ab 9 Uhr.';
function writeFollowedPack(folder, newer) {
  fs.cpSync(kPack, folder, { recursive: true });
  let settings = fs.readFileSync(path.join(kPack, 'pack.ini'), 'utf8') + `\n[page]\npoll_seconds = ${kPauseS}\n`;
  let info = fs.readFileSync(path.join(kPack, 'info.txt'), 'utf8');
  if (newer) {
    settings = settings.replace(/^title = .*$/m, `title = ${kNewerTitle}`);
    info = info.replace(/^Willkommen!.*$/m, kNewerLine);
  }
  fs.writeFileSync(path.join(folder, 'pack.ini'), settings);
  fs.writeFileSync(path.join(folder, 'info.txt'), info);
}

// The generic site of the followed pack, given to `use` with the pack files of both versions.
async function withFollowedSite(use) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-followed-'));
  try {
    const files = [];
    for (const [which, newer] of [['first', false], ['newer', true]]) {
      writeFollowedPack(path.join(folder, which), newer);
      execFileSync(kPackConverter, [path.join(folder, which), path.join(folder, which + '-files')], { stdio: 'pipe' });
      files.push(fs.readFileSync(path.join(folder, which + '-files', kPackFile)));
    }
    await withPartySite(kGenericSite, (site) => use(site, files[0], files[1]), false, path.join(folder, 'first'));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Whether the text layer's lines in view, and the screen memory's rows, hold `line`.
function showsLine(page, line) {
  return page.evaluate((wanted) => {
    const inView = Array.from(document.querySelectorAll('#lines > div > div:not([hidden])'))
      .some((element) => element.textContent.trim() === wanted);
    const screen = wpinfoPage.screen();
    const rows = [];
    for (let row = 0; row < 25; ++row) {
      rows.push(String.fromCharCode(...screen.slice(row * 160, (row + 1) * 160).filter((_, at) => at % 2 === 0)));
    }
    return [inView, rows.some((row) => row.trim() === wanted)];
  }, line);
}

async function waitForLine(page, line) {
  const until = Date.now() + s.kWaitMs;
  for (;;) {
    const shown = await showsLine(page, line);
    if (shown[0] && shown[1]) return;
    if (Date.now() > until) assert.fail(`"${line}" is not shown: in the text layer ${shown[0]}, on the screen ${shown[1]}`);
    await page.waitForFunction((draws) => wpinfoPage.watch.draws > draws,
                               await page.evaluate(() => wpinfoPage.watch.draws), { timeout: s.kWaitMs });
  }
}

async function waitForLooks(page, count) {
  const looks = await page.evaluate(() => wpinfoPage.watch.packLooks);
  await page.waitForFunction((least) => wpinfoPage.watch.packLooks >= least, looks + count, { timeout: s.kWaitMs });
}

function statusRow(page) {
  return page.evaluate(() => document.querySelector('#below .row:last-child').textContent.trim());
}

// The pack file the worker keeps, once it is `bytes` (by its length and checksum).
async function waitForKeptPack(page, bytes, what) {
  const expected = Array.from(bytes.subarray(-4)).join();
  // Polled in the page: waitForFunction would take a promise for a true answer.
  const kept = await page.evaluate(async ([name, length, checksum, waitMs]) => {
    const until = performance.now() + waitMs;
    for (;;) {
      const file = await caches.match(name);
      const bytes = file ? new Uint8Array(await file.arrayBuffer()) : new Uint8Array();
      if (bytes.length === length && Array.from(bytes.subarray(-4)).join() === checksum) return true;
      if (performance.now() > until) return false;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }, [kPackFile, bytes.length, expected, s.kWaitMs]);
  assert.ok(kept, `the worker does not keep ${what}`);
}

// The page on its first visit, once its worker keeps the first pack file, past the sound dialog.
async function openFollowedPage(browser, site, first) {
  const opened = await s.openPage(browser, site);
  await opened.page.evaluate(() => navigator.serviceWorker.ready);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: s.kWaitMs });
  await waitForKeptPack(opened.page, first, 'the first pack file');
  await s.press(opened.page, 'Escape');  // the sound dialog of a fresh music file
  return opened;
}

const kBuiltInSites = [['the generic site', kGenericSite], ['the default site', s.kSite]];
// The kit's page, and the generic page that names the pack file and nothing else.
const kPartySites = [...kBuiltInSites, ['the generic page naming the pack file', kGenericSite, true]];

const tests = {
  async 'a party\'s site shows its pack file: the pack\'s own pictures, its German lines in code page 437 and its words'(browser) {
    for (const [which, from, bare] of kPartySites) {
      await withPartySite(from, async (site, folder) => {
        const { page, errors } = await s.openPage(browser, site);
        const packFile = path.join(folder, kPackFile);
        assert.equal(await page.evaluate(() => document.title), packSetting('title'), which);
        // The description the site is found by is the pack's, in the page as served too.
        const described = await page.evaluate(async () => [document.querySelector('meta[name=description]').content,
          new DOMParser().parseFromString(await (await fetch('index.html')).text(), 'text/html')
            .querySelector('meta[name=description]').content]);
        assert.deepEqual(described, [packSetting('description'), bare ? described[1] : packSetting('description')], which);
        // A fresh music file: the sound dialog comes first.
        await expectPackPicture(page, packFile, ['--sound-dialog'], `sound dialog on ${which}`);
        await s.press(page, 'Escape');
        await expectPackPicture(page, packFile, ['0'], `first screen on ${which}`);
        const lines = await page.evaluate(() => Array.from(document.querySelectorAll('#lines > div > div'))
          .map((line) => line.textContent.trim()));
        for (const line of germanLines()) assert.ok(lines.includes(line), `${which}: no line "${line}"`);
        const status = await page.evaluate(() => document.querySelector('#below .row:last-child').textContent);
        // The pack has a timetable: its status row names F4.
        assert.equal(status.trim(), packSetting('timetable_status').trim(), which);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => wpinfoPage.watch.ended !== null, null, { timeout: s.kWaitMs });
        assert.equal(await textOf(page, '#end-line'), packSetting('closing'), which);
        assert.equal(await textOf(page, '#again'), packSetting('again'), which);
        assert.deepEqual(errors, [], which);
        await page.context().close();
      }, bare);
    }
  },

  async 'a pack file cut short, missing or too large, or none named on the generic site, is one line and no sheet'(browser) {
    const most = Number(/mostPackFileBytes: (\d+)/.exec(fs.readFileSync(path.join(kGenericSite, 'index.html'), 'utf8'))[1]);
    const cases = [
      ['cut short', (whole) => whole.subarray(0, whole.length - 100), `${kPackFile}: damaged`],
      ['missing', () => null, `${packSetting('page_missing_file')} ${kPackFile} (HTTP 404). ${packSetting('page_serve')}`],
      ['too large', () => Buffer.alloc(most + 1), `${kPackFile} (too large)`],
    ];
    for (const [which, from] of kBuiltInSites) {
      await withPartySite(from, async (site, folder) => {
        const whole = fs.readFileSync(path.join(folder, kPackFile));
        for (const [fault, change, words] of cases) {
          site.replace('/' + kPackFile, change(whole));
          const context = await browser.newContext();
          const page = await context.newPage();
          await page.goto(site.url);
          await expectFault(page, words).catch((error) => assert.fail(`${which}, ${fault}: ${error.message}`));
          await context.close();
        }
      });
    }
    const site = await s.serveSite(kGenericSite);
    try {
      const page = await (await browser.newContext()).newPage();
      await page.goto(site.url);
      await expectFault(page, 'the page names no pack file');
    } finally {
      await site.close();
    }
  },

  async 'a visitor who opened a party\'s site once reads its pack file offline'(browser) {
    await withPartySite(kGenericSite, async (site, folder) => {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(site.url);
      await s.waitForPicture(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await s.waitUntilKept(page, kPackFile);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: s.kWaitMs });
      await s.goOffline(browser, context, site);
      await page.reload();
      await s.waitForPicture(page);
      assert.equal(await page.evaluate(() => document.title), packSetting('title'));
      await expectPackPicture(page, path.join(folder, kPackFile), ['--sound-dialog'], 'sound dialog offline');
      await context.close();
    });
  },

  // What the party's index.html says before any script runs, as a browser reads it
  // without scripts (a parsed document runs none); and what its manifest names.
  async 'a party\'s page speaks its language before its script runs, and its manifest names the party'(browser) {
    await withPartySite(kGenericSite, async (site, folder) => {
      const page = await (await browser.newContext()).newPage();
      await page.goto(site.url);
      const said = await page.evaluate(async () => {
        const html = await (await fetch('index.html')).text();
        const parsed = new DOMParser().parseFromString(html, 'text/html');
        const label = (selector) => parsed.querySelector(selector).getAttribute('aria-label');
        return {
          lang: parsed.documentElement.lang,
          title: parsed.title,
          description: parsed.querySelector('meta[name="description"]').content,
          noscript: parsed.querySelector('noscript').textContent.trim(),
          loading: parsed.getElementById('status').textContent,
          bar: label('#bar'), size: label('#reading-size'), smaller: label('#smaller'), bigger: label('#bigger'),
          manifest: await (await fetch('manifest.webmanifest')).json(),
        };
      });
      assert.deepEqual(said, {
        lang: packSetting('language'), title: packSetting('title'), description: packSetting('description'),
        noscript: packSetting('page_noscript'), loading: packSetting('page_loading'), bar: packSetting('page_keys'),
        size: packSetting('page_letter_size'), smaller: packSetting('page_smaller'), bigger: packSetting('page_bigger'),
        manifest: { ...said.manifest, name: packSetting('title'), short_name: packSetting('name'),
                    description: packSetting('description'), lang: packSetting('language') },
      });
      assert.equal(said.manifest.start_url, './');
      await page.goto('file://' + path.join(folder, 'index.html'));
      await page.waitForFunction((words) => document.getElementById('status').textContent === words,
                                 packSetting('page_file'), { timeout: s.kWaitMs })
        .catch(async () => assert.fail(`over file:// the page says "${await textOf(page, '#status')}"`));
      await page.context().close();
    });
  },

  // The key bar's and the reading view's names as a screen reader is told them.
  async 'a party\'s key bar and reading view are named in its language'(browser) {
    await withPartySite(kGenericSite, async (site) => {
      const { page, errors } = await s.openPage(browser, site, { context: s.kPhone });
      const cdp = await page.context().newCDPSession(page);
      const named = async (role) => (await cdp.send('Accessibility.getFullAXTree')).nodes
        .filter((node) => !node.ignored && node.role.value === role).map((node) => node.name.value);
      assert.deepEqual(await named('region'), [packSetting('page_keys')]);  // the reading view's hidden
      const buttons = await named('button');
      for (const key of ['page_key_information', 'page_key_up', 'page_key_down', 'page_key_left', 'page_key_right',
        'page_reading_name', 'page_full_screen']) {
        assert.ok(buttons.includes(packSetting(key)), `no button "${packSetting(key)}" (${key}) in ${buttons}`);
      }
      assert.ok(!buttons.some((name) => ['góra', 'dół', 'Pełny ekran', 'Tekst - widok do czytania'].includes(name)), String(buttons));
      assert.ok(await page.evaluate((label) => Array.from(document.querySelectorAll('#bar button'))
        .some((button) => button.textContent === label), packSetting('page_reading')));
      await page.getByRole('button', { name: packSetting('page_reading_name') }).click();
      await page.waitForFunction(() => !document.getElementById('reading').hidden, null, { timeout: s.kWaitMs });
      assert.ok((await named('region')).includes(packSetting('page_letter_size')));
      const reading = await named('button');
      for (const key of ['page_smaller', 'page_bigger']) assert.ok(reading.includes(packSetting(key)), key);
      assert.deepEqual(errors, []);
      await page.context().close();
    });
  },

  // 2027-10-30 12:05 UTC, in the pack's talk (14:00-15:00 in Berlin's summer time), seen from
  // Tokyo: the banner's last row gives the talk and what follows in Tokyo's time, the key bar
  // names F4, and its dialog's calendar comes down with every event at its instants.
  async 'a party\'s page gives its timetable in the visitor\'s zone and its calendar as a download'(browser) {
    await withPartySite(kGenericSite, async (site) => {
      const { page, errors } = await s.openPage(browser, site, {
        context: { ...s.kPhone, timezoneId: 'Asia/Tokyo' }, clock: Date.UTC(2027, 9, 30, 12, 5),
      });
      await s.press(page, 'Escape');  // the sound dialog of a fresh music file
      const row = await page.evaluate(() => document.querySelector('#above .row:nth-child(7)').textContent);
      assert.match(row, /^\s*Jetzt: 21:00 Vortrag: Größte Bitma\s+Danach: 05:00 Demo\s+UTC\+09:00\s*$/);
      // The text layer holds F4's list in Tokyo's time too, hidden until found.
      const listed = await page.evaluate(() => {
        const section = document.getElementById('timetable');
        return [section.getAttribute('hidden'), Array.from(section.children).map((line) => line.textContent)];
      });
      assert.equal(listed[0], 'until-found');
      assert.equal(listed[1][0], '2027-10-29  UTC+09:00');
      assert.ok(listed[1].includes('2027-10-30  UTC+09:00'), String(listed[1]));
      assert.ok(listed[1].includes('► 21:00-22:00  Vortrag: Größte Bitmaps über die kürzesten Kabel, Bühne 1'),
                String(listed[1]));
      const key = page.getByRole('button', { name: 'F4 - Zeitplan der Party' });
      assert.ok(await key.isVisible(), 'no F4 in the key bar');
      await key.click();
      await page.waitForFunction(() => document.getElementById('dialog').textContent.includes('Zeitplan'), null,
                                 { timeout: s.kWaitMs });
      const [download] = await Promise.all([page.waitForEvent('download', { timeout: s.kWaitMs }),
        s.press(page, 'F2')]);
      assert.equal(download.suggestedFilename(), 'pixelsommer.ics');
      const lines = fs.readFileSync(await download.path(), 'utf8').replace(/\r\n[ \t]/g, '').split('\r\n');
      assert.equal(lines[0], 'BEGIN:VCALENDAR');
      assert.deepEqual(lines.slice(-2), ['END:VCALENDAR', '']);
      const instants = [];
      for (const line of lines) {
        if (line === 'BEGIN:VEVENT') instants.push([]);
        if (/^DT(START|END):/.test(line)) instants[instants.length - 1].push(line);
      }
      // From timetable.txt by hand: summer time (UTC+02:00) until 03:00 on the 31st, then UTC+01:00;
      // an event without an end lasts until the next starts, the last one an hour.
      const utc = [['20271029T080000Z', '20271029T140000Z'], ['20271029T140000Z', '20271029T150000Z'],
        ['20271029T160000Z', '20271029T163000Z'], ['20271030T073000Z', '20271030T080000Z'],
        ['20271030T080000Z', '20271030T090000Z'], ['20271030T103000Z', '20271030T120000Z'],
        ['20271030T120000Z', '20271030T130000Z'], ['20271030T200000Z', '20271030T210000Z'],
        ['20271030T213000Z', '20271031T030000Z'], ['20271030T233000Z', '20271031T020000Z'],
        ['20271031T020000Z', '20271031T110000Z'], ['20271031T110000Z', '20271031T120000Z'],
        ['20271031T220000Z', '20271031T230000Z']];
      assert.deepEqual(instants, utc.map(([start, end]) => ['DTSTART:' + start, 'DTEND:' + end]));
      assert.deepEqual(errors, []);
      await page.context().close();
    });
  },

  // Two parties' sites in two folders of one host: each keeps its own device and its own
  // kept site, and neither takes the default site's.
  async 'two parties\' sites on one host keep their own device choices and kept sites'(browser) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wpinfo-parties-'));
    try {
      const other = path.join(folder, 'other-pack');
      fs.cpSync(kPack, other, { recursive: true });
      const settings = path.join(other, 'pack.ini');
      fs.writeFileSync(settings, fs.readFileSync(settings, 'utf8').replace(/^name = .*$/m, 'name = hafenfest'));
      const first = path.join(folder, 'host', 'a');
      const second = path.join(folder, 'host', 'b');
      const firstFile = path.join(first, makePartySite(kGenericSite, kPack, first, path.join(folder, 'a-pack')));
      const secondFile = path.join(second, makePartySite(kGenericSite, other, second, path.join(folder, 'b-pack')));
      const server = await s.serveSite(path.join(folder, 'host'));
      try {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(server.url + 'a/');
        await s.waitForPicture(page);
        await expectPackPicture(page, firstFile, ['--sound-dialog'], 'sound dialog of the first party');
        const stored = await page.evaluate(() => wpinfoPage.watch.stored);
        await s.press(page, 'ArrowDown');
        await s.press(page, 'Enter');
        await page.waitForFunction((before) => wpinfoPage.watch.stored > before, stored, { timeout: s.kWaitMs });
        await waitForKeptSite(page, 'pixelsommer-site');
        await page.goto(server.url + 'b/');
        await s.waitForPicture(page);
        await expectPackPicture(page, secondFile, ['--sound-dialog'], 'sound dialog of the second party, on its first visit');
        await waitForKeptSite(page, 'hafenfest-site');
        assert.deepEqual(await page.evaluate(() => Object.keys(localStorage)), ['pixelsommer-device']);
        assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), ['hafenfest-site', 'pixelsommer-site']);
        await page.goto(server.url + 'a/');
        await s.waitForPicture(page);
        await expectPackPicture(page, firstFile, ['0'], 'first party\'s first screen, its device kept');
        await context.close();
      } finally {
        await server.close();
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },
};

tests['a party\'s page shows its pack file changed on the site within its pause and a second, and keeps its sheet for one cut short'] =
  async function (browser) {
    await withFollowedSite(async (site, first, newer) => {
      const { page, errors } = await s.openPage(browser, site);
      await s.press(page, 'Escape');  // the sound dialog of a fresh music file
      assert.deepEqual(await showsLine(page, kNewerLine), [false, false]);
      const changed = Date.now();
      site.replace('/' + kPackFile, newer);
      await waitForLine(page, kNewerLine);
      const shownMs = Date.now() - changed;
      console.log(`[ MEASURED ] the newer pack file shown ${shownMs} ms after it changed, pause ${kPauseS} s`);
      assert.ok(shownMs <= (kPauseS + 1) * 1000, `shown ${shownMs} ms after the change`);
      assert.ok(await s.canvasEquals(page, await s.rendererOfReported(page)), 'the canvas is not the newer sheet');
      assert.equal(await page.evaluate(() => document.title), kNewerTitle);
      site.replace('/' + kPackFile, newer.subarray(0, newer.length - 100));
      await page.waitForFunction(() => document.querySelector('#below .row:last-child').textContent
        .includes('The newer pack file is not shown: damaged'), null, { timeout: s.kWaitMs })
        .catch(async () => assert.fail(`the status row says "${await statusRow(page)}"`));
      assert.ok(await s.canvasEquals(page, await s.rendererOfReported(page)), 'the canvas is not the kept sheet');
      assert.deepEqual(await showsLine(page, kNewerLine), [true, true], 'the newer sheet is gone');
      assert.equal(await page.evaluate(() => document.title), kNewerTitle);
      assert.deepEqual(errors, []);
    });
  };

tests['the worker keeps the last pack file shown, never a damaged one served since'] = async function (browser) {
  await withFollowedSite(async (site, first, newer) => {
    const { page, errors } = await openFollowedPage(browser, site, first);
    // The newer file with a byte changed on its way: its checksum says it is the newer one.
    const damaged = Buffer.from(newer);
    damaged[damaged.length >> 1] ^= 0xFF;
    site.replace('/' + kPackFile, damaged);
    await page.waitForFunction(() => document.querySelector('#below .row:last-child').textContent
      .includes('The newer pack file is not shown'), null, { timeout: s.kWaitMs });
    await waitForLooks(page, 2);
    await waitForKeptPack(page, first, 'the first pack file after a damaged one');
    site.replace('/' + kPackFile, newer);
    await waitForLine(page, kNewerLine);
    await waitForKeptPack(page, newer, 'the newer pack file');
    assert.deepEqual(errors, []);
  });
};

tests['offline after a first visit, a party\'s page keeps its pack file and shows the newer one once back online'] =
  async function (browser) {
    await withFollowedSite(async (site, first, newer) => {
      const { page, errors, context } = await openFollowedPage(browser, site, first);
      await context.setOffline(true);
      await page.reload();
      await s.waitForPicture(page);
      await s.press(page, 'Escape');
      site.replace('/' + kPackFile, newer);
      await waitForLooks(page, 2);
      assert.deepEqual(await showsLine(page, kNewerLine), [false, false], 'shown offline');
      assert.ok(!(await statusRow(page)).includes('not shown'), 'the kept pack file is said to be damaged');
      await context.setOffline(false);
      await waitForLine(page, kNewerLine);
      assert.equal(await page.evaluate(() => document.title), kNewerTitle);
      assert.deepEqual(errors, []);
    });
  };


// What Chromium's DevTools protocol alone gives, which firefox-esr has not.
const notInFirefox = {
  'a party\'s page gives its timetable in the visitor\'s zone and its calendar as a download':
    'Chromium\'s time-zone emulation and playwright\'s clock',
  'a party\'s key bar and reading view are named in its language':
    'it reads Chromium\'s accessibility tree over its DevTools protocol',
};

module.exports = { tests, notInFirefox };
