// The page around the viewer: the canvas in device pixels, the key bar, keys,
// touches, the mouse, Web Audio, the device kept in the visitor's storage,
// downloads and the end of the program. Runs before the compiled program in the
// same script (--pre-js); the PC's facts come inline with index.html (wpinfoPc).

(function () {
  'use strict';
  const pc = wpinfoPc;
  const kHome = '/wpinfo';
  // The pack's name as a party's index.html gives it, else the default pack's: two
  // parties' pages on one host keep their own device choices and kept sites.
  const kPackName = (function () {
    const named = document.querySelector('meta[name="wpinfo-name"]');
    return named && named.content ? named.content : 'wpinfo';
  })();
  const kDeviceKey = kPackName + '-device';  // the visitor's storage keeps this alone
  const kKeyResult = { ignored: 0, queued: 1, viewerKey: 2, fullScreen: 3 };
  const kReadableCellPx = 12;  // a picture's cell narrower than this is hard to read
  const kProbeFontPx = 100;  // index.html's #text .probe

  const stage = document.getElementById('stage');
  const view = document.getElementById('view');
  const canvas = document.getElementById('screen');
  const bar = document.getElementById('bar');
  const painter = canvas.getContext('2d');
  let running = true;  // until the viewer ends
  let started = false;  // the compiled program can take calls
  let wakeKeyWait = null;
  let laidOut = false;  // the program's screen exists

  // What the tests and the figures read.
  const watch = {
    draws: 0,
    keyWaits: 0,
    audioGaps: 0,
    workletWaits: 0,  // pumps that found the output running and its worklet still loading
    keyDownMs: null,
    keyToPictureMs: [],  // to the picture drawn and the text layer in step
    keyToFrameMs: [],  // to the browser's frame that shows it
    firstPictureMs: null,
    firstFrameMs: null,
    settledMs: null,  // the work put off until after the first frame done: the text layer, the kept site
    lastDrawMs: null,
    stored: 0,
    ended: null,
    packLooks: 0,  // the site's pack file fetched anew, whatever came
    sheets: 0,  // pack files' sheets shown
    musicMs: 0,
    musicSeconds: 0,
  };

  function wake() {
    const waiting = wakeKeyWait;
    wakeKeyWait = null;
    if (waiting) waiting();
  }

  // The visitor's key, swipe or wheel: what it scrolls into view is read out.
  function wakeByVisitor() {
    text.moved = true;
    wake();
  }

  // The browser looks for a link's words (#:~:text=) when the page has loaded: the
  // load waits for the text's lines, held by index.html's frame whose document stays
  // open. A frame made here would cost the first picture a few milliseconds.
  const loadHold = {
    frame: document.getElementById('hold'),
    hold() {
      // From file:// no program runs: nothing to wait for. Without the frame (an
      // index.html of an older site) the page runs as it would without the hold.
      if (location.protocol === 'file:' || !this.frame) return;
      this.frame.contentDocument.open();
    },
    release() {
      if (!this.frame) return;
      this.frame.contentDocument.close();
      this.frame.remove();
      this.frame = null;
    },
  };

  // The words the page says itself: its own, or a party's, which a party's index.html
  // gives by their keys in pack.ini (page_facts --party); a word not given stays the page's.
  const words = (function () {
    const own = {
      page_crash: 'Program przerwał pracę z błędem.', page_key_information: 'F1 - informacja',
      page_key_up: 'góra', page_key_down: 'dół', page_key_left: 'lewo', page_key_right: 'prawo',
      page_reading: 'Tekst', page_reading_name: 'Tekst - widok do czytania', page_full_screen: 'Pełny ekran',
    };
    const given = document.getElementById('wpinfo-words');
    let party = {};
    try {
      party = given ? JSON.parse(given.textContent) : {};
    } catch (error) {
      // A page whose words cannot be read says its own.
    }
    for (const key of Object.keys(own)) {
      if (party && typeof party[key] === 'string' && party[key] !== '') own[key] = party[key];
    }
    return own;
  })();

  // The viewer's own keys for a touch screen, as the status row and F1 name them;
  // then the page's own: the reading view and full screen.
  const kBarKeys = [
    ['F1', 'F1', words.page_key_information], ['F2', 'F2', 'F2'], ['F3', 'F3', 'F3'],
    ['Home', 'Home', 'Home'], ['PgUp', 'PageUp', 'PgUp'], ['\u2191', 'ArrowUp', words.page_key_up],
    ['Esc', 'Escape', 'Esc'], ['\u2190', 'ArrowLeft', words.page_key_left],
    ['\u2192', 'ArrowRight', words.page_key_right],
    ['Enter', 'Enter', 'Enter'], ['End', 'End', 'End'], ['PgDn', 'PageDown', 'PgDn'],
    ['\u2193', 'ArrowDown', words.page_key_down],
  ];

  function isTouchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }

  // A label of no letter or digit (an arrow, the frame of full screen) is a picture of
  // the key, drawn by the stylesheet: the name alone is read, and no text is shown that
  // the name would have to hold.
  function addBarButton(label, name, press) {
    const button = document.createElement('button');
    button.type = 'button';
    if (/[\p{L}\p{N}]/u.test(label)) button.textContent = label;
    else button.dataset.picture = label;
    button.setAttribute('aria-label', name);
    button.style.color = pc.palette[pc.black];
    button.style.background = pc.palette[pc.lightGrey];
    button.addEventListener('click', function () {
      audio.resume();
      press();
    });
    bar.appendChild(button);
    return button;
  }

  let timetableKey = null;  // F4, in the bar for a sheet with a timetable alone

  function makeBar() {
    // No destructuring: Emscripten's minifier here would drop it.
    for (const barKey of kBarKeys) {
      const key = barKey[1];
      addBarButton(barKey[0], barKey[2], function () { pressKey(key); });
    }
    reading.button = addBarButton(words.page_reading, words.page_reading_name, function () { reading.toggle(); });
    reading.button.setAttribute('aria-pressed', 'false');
    addBarButton('[ ]', words.page_full_screen, toggleFullScreen);
  }

  // The picture's place is the window target's rule: whole steps of 720x540 CSS
  // pixels in a window, the largest 4:3 in full screen and on a touch screen,
  // where every pixel of a phone counts. The program then draws it at exactly the
  // device pixels it covers, so that the browser scales nothing.
  // The layout is read once, then written: where the bar goes is the stylesheet's
  // (the screen's orientation), so nothing written here moves it before it is read.
  function fitCanvas() {
    if (!laidOut || !running) return;
    const ratio = window.devicePixelRatio || 1;
    const across = window.matchMedia('(orientation: landscape)').matches;
    let width = stage.clientWidth;
    let height = stage.clientHeight;
    if (!bar.hidden) {
      if (across) width -= bar.offsetWidth;
      else height -= bar.offsetHeight;
    }
    const fontWidth = text.fontWidth();
    const wholeScreen = document.fullscreenElement !== null || !bar.hidden;
    const scale = wholeScreen ? ratio : 1;  // where the fit is counted
    const at = Module._wpinfo_web_fit(Math.floor(width * scale), Math.floor(height * scale),
                                      wholeScreen) >> 2;
    const deviceWidth = exactDevicePixels(Math.round((HEAP32[at + 2] * ratio) / scale), ratio);
    const deviceHeight = exactDevicePixels(Math.round((HEAP32[at + 3] * ratio) / scale), ratio);
    view.style.width = deviceWidth / ratio + 'px';
    view.style.height = deviceHeight / ratio + 'px';
    reading.suggest(deviceWidth / ratio / pc.columns < kReadableCellPx);
    Module._wpinfo_web_resize(deviceWidth, deviceHeight);
    text.layOut(deviceWidth / ratio, deviceHeight / ratio, fontWidth);
  }

  // The largest size up to `pixels` device pixels whose CSS size the layout holds
  // exactly (in 1/64 of a CSS pixel), so that the canvas covers whole device pixels.
  function exactDevicePixels(pixels, ratio) {
    for (let size = pixels; size > pixels - 64; --size) {
      const units = (size / ratio) * 64;
      if (Math.abs(units - Math.round(units)) < 1e-6) return size;
    }
    return pixels;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }

  // The worklet plays what the page sends it through its port, in transferred
  // buffers (no SharedArrayBuffer, no cross-origin isolation): the player stays on
  // the main thread. It says how much it holds every few render quanta, which
  // also wakes a background tab's page to send more; a stop empties it at once.
  const kWorkletSource = `
    class WpinfoOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunks = [];
        this.at = 0;
        this.played = 0;
        this.playing = false;
        this.dry = false;
        this.gaps = 0;
        this.quanta = 0;
        this.port.onmessage = (event) => {
          const message = event.data;
          if (message.samples) {
            this.chunks.push(message.samples);
            this.playing = true;
          } else if (message.stop) {
            for (const chunk of this.chunks) this.played += chunk.length;  // as good as played
            this.played -= this.at;
            this.chunks = [];
            this.at = 0;
            this.playing = false;
            this.dry = false;
            this.port.postMessage({ played: this.played, gaps: this.gaps, stopped: true });
          }
        };
      }
      process(inputs, outputs) {
        const channel = outputs[0][0];
        let filled = 0;
        while (filled < channel.length && this.chunks.length > 0) {
          const chunk = this.chunks[0];
          const count = Math.min(channel.length - filled, chunk.length - this.at);
          channel.set(chunk.subarray(this.at, this.at + count), filled);
          filled += count;
          this.at += count;
          this.played += count;
          if (this.at === chunk.length) {
            this.chunks.shift();
            this.at = 0;
          }
        }
        channel.fill(0, filled);
        const dry = this.playing && filled < channel.length;
        if (dry && !this.dry) this.gaps += 1;  // a gap was heard
        this.dry = dry;
        if (this.playing && ++this.quanta % 8 === 0) this.port.postMessage({ played: this.played, gaps: this.gaps });
        return true;
      }
    }
    registerProcessor('wpinfo-output', WpinfoOutput);`;

  const audio = {
    context: null,
    analyser: null,
    worklet: null,  // the worklet's node once it is loaded; queued AudioBuffers without one
    path: 'none',
    playing: false,
    silent: false,
    next: 0,
    sentFrames: 0,  // to the worklet since it was opened
    playedFrames: 0,  // by the worklet or emptied by a stop, as it last said
    sources: new Set(),
    timer: 0,
    silentSince: 0,
    silentFrames: 0,
    workletGaps: 0,
    kChunkFrames: 1024,

    failed: false,  // no context could be made
    workletLoading: false,
    kWorkletWaits: 50,  // pumps, about a second: counted, so that a stalled page waits as long

    // Made when the player first asks for the output's rate, that is when music is to
    // be heard: a new context holds the main thread a while (45-60 ms in headless Chromium),
    // and a visitor who chooses silence never needs one. A first visit's comes with
    // the key that chooses a device, so it runs at once; a return visit's, made as
    // the stored device starts, rests until the first key.
    open() {
      if (this.context || this.failed) return;
      try {
        const Context = window.AudioContext || window.webkitAudioContext;
        this.context = new Context();
        this.analyser = this.context.createAnalyser();
        this.analyser.fftSize = 2048;
        this.analyser.connect(this.context.destination);
        this.path = 'buffers';
        this.openWorklet();
        if (!this.playing && this.context.state === 'running') this.context.suspend().catch(function () {});
      } catch (error) {
        this.context = null;
        this.failed = true;
      }
    },
    // Browsers give a worklet to secure pages only (https, localhost): elsewhere the buffers.
    openWorklet() {
      if (!this.context.audioWorklet || typeof AudioWorkletNode === 'undefined') return;
      this.workletLoading = true;
      const url = URL.createObjectURL(new Blob([kWorkletSource], { type: 'text/javascript' }));
      this.context.audioWorklet.addModule(url).then(() => {
        URL.revokeObjectURL(url);
        this.workletLoading = false;
        if (this.next > 0) return;  // started on the buffers after all: stays there
        this.worklet = new AudioWorkletNode(this.context, 'wpinfo-output',
                                            { numberOfInputs: 0, outputChannelCount: [1] });
        this.worklet.port.onmessage = (event) => this.heard(event.data);
        this.worklet.connect(this.analyser);
        this.path = 'worklet';
        this.pump();
      }).catch(() => {
        this.workletLoading = false;
      });
    },
    // A worklet still loading is waited for a while: the music starts on it, and a
    // hidden tab's music then plays on without gaps.
    awaitsWorklet() { return this.workletLoading && watch.workletWaits < this.kWorkletWaits; },
    rate() {
      this.open();
      return this.context ? this.context.sampleRate : 48000;
    },
    canPlay() { return !this.failed && Boolean(window.AudioContext || window.webkitAudioContext); },
    // Browsers let a page sound only after a key or a tap, and after an interruption
    // (a call, another app's sound) again only after one. Without music to be
    // heard (silence chosen, or none started yet) the output stays suspended, as
    // the desktop viewer closes its own: the system's sound server then rests.
    resume() {
      if (this.context && this.playing && !this.silent) {
        this.context.resume().catch(function () {});
      }
    },
    suspend() {
      if (this.context && this.context.state === 'running') this.context.suspend().catch(function () {});
    },
    // A background tab's timers run once a second: it keeps more ahead.
    leadSeconds() { return document.hidden ? 2.5 : 0.5; },
    start(silent) {
      this.playing = true;
      this.silent = silent || !this.context;  // a context that could not be made after all
      this.next = 0;
      this.silentSince = performance.now();
      this.silentFrames = 0;
      this.timer = setInterval(() => this.pump(), 20);
      if (!silent) this.resume();
    },
    // Nothing is heard after a stop: the output is suspended once it holds nothing.
    stop() {
      this.playing = false;
      clearInterval(this.timer);
      if (this.worklet) this.worklet.port.postMessage({ stop: true });
      else this.suspend();
      for (const source of this.sources) source.stop();
      this.sources.clear();
    },
    heard(report) {
      this.playedFrames = report.played;
      watch.audioGaps += report.gaps - this.workletGaps;
      this.workletGaps = report.gaps;
      if (report.stopped && !this.playing) this.suspend();
      this.pump();
    },
    pull(frames) {
      const at = Module._wpinfo_web_pull_audio(frames);
      return at ? HEAPF32.subarray(at >> 2, (at >> 2) + frames) : null;
    },
    // Until the context runs nothing is pulled, so the song waits at its start.
    pump() {
      if (!this.playing) return;
      const began = performance.now();
      if (this.silent) this.pumpSilent(began);
      else if (this.context.state === 'running') {
        if (this.worklet) this.pumpWorklet();
        else if (this.awaitsWorklet()) watch.workletWaits += 1;
        else this.pumpBuffers();
      }
      watch.musicMs += performance.now() - began;
    },
    pumpWorklet() {
      const lead = this.leadSeconds() * this.context.sampleRate;
      while (this.playing && this.sentFrames - this.playedFrames < lead) {
        const samples = this.pull(this.kChunkFrames);
        if (!samples) return;
        const chunk = new Float32Array(samples);
        this.worklet.port.postMessage({ samples: chunk }, [chunk.buffer]);
        this.sentFrames += this.kChunkFrames;
        watch.musicSeconds += this.kChunkFrames / this.context.sampleRate;
      }
    },
    // Queued AudioBuffers, a little ahead of the audio clock.
    pumpBuffers() {
      const context = this.context;
      if (this.next < context.currentTime + 0.01) {
        if (this.next > 0) watch.audioGaps += 1;  // the queue ran dry: a gap was heard
        this.next = context.currentTime + 0.03;
      }
      while (this.playing && this.next < context.currentTime + this.leadSeconds()) {
        const samples = this.pull(this.kChunkFrames);
        if (!samples) return;
        const buffer = context.createBuffer(1, this.kChunkFrames, context.sampleRate);
        buffer.copyToChannel(samples, 0);
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(this.analyser);
        source.onended = () => this.sources.delete(source);
        source.start(this.next);
        this.sources.add(source);
        this.next += this.kChunkFrames / context.sampleRate;
        watch.musicSeconds += this.kChunkFrames / context.sampleRate;
      }
    },
    // No output: the song moves on at real time and its samples are dropped.
    pumpSilent(now) {
      const rate = this.rate();
      let due = Math.floor(((now - this.silentSince) / 1000) * rate) - this.silentFrames;
      if (due > rate / 10) {  // after a stall, go on from here instead of racing
        this.silentFrames += due - rate / 10;
        due = rate / 10;
      }
      if (due > 0 && this.pull(due)) {
        this.silentFrames += due;
        watch.musicSeconds += due / rate;
      }
    },
    // The loudest sample the graph gives out now.
    peakNow() {
      if (!this.analyser) return 0;
      const samples = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      return peak;
    },
  };

  // A key for the viewer, by its KeyboardEvent.key name: what the program did with it.
  function sendKey(key, shift, ctrl, alt) {
    // Not ccall: while the program waits for a key, ccall takes any call for an asynchronous one.
    const name = Module._wpinfo_web_key_name();
    stringToUTF8(key, name, pc.keyNameBytes);
    const result = Module._wpinfo_web_key_down(name, shift, ctrl, alt);
    if (result === kKeyResult.queued || result === kKeyResult.viewerKey) {
      watch.keyDownMs = performance.now();
      wakeByVisitor();
    }
    return result;
  }

  function pressKey(key) {
    if (running && started) sendKey(key, false, false, false);
  }

  function keyDown(event) {
    audio.resume();
    if (!running || !started) return;
    const result = sendKey(event.key, event.shiftKey, event.ctrlKey || event.metaKey, event.altKey);
    if (result === kKeyResult.fullScreen) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
    } else if (result === kKeyResult.viewerKey) {
      event.preventDefault();
    }
  }

  function cellAt(clientX, clientY) {
    const box = view.getBoundingClientRect();
    return {
      column: Math.floor(((clientX - box.left) / box.width) * pc.columns),
      row: Math.floor(((clientY - box.top) / box.height) * pc.rows),
      rowHeight: box.height / pc.rows,
    };
  }

  // On a touch screen a swipe scrolls a line per text row the finger moved; a
  // tap presses a key named on the status row, and Enter anywhere else. A second
  // finger makes it a pinch, which is the browser's. A mouse click presses a key
  // named on the status row.
  const pointer = { id: null, startX: 0, startY: 0, rowsDone: 0, moved: false, down: 0 };
  function pointerDown(event) {
    audio.resume();
    pointer.down += 1;
    if (pointer.id !== null) {
      pointer.moved = true;  // a pinch: neither a swipe nor a tap
      return;
    }
    pointer.id = event.pointerId;
    pointer.startX = event.clientX;
    pointer.startY = event.clientY;
    pointer.rowsDone = 0;
    pointer.moved = false;
  }
  function pointerMove(event) {
    if (event.pointerId !== pointer.id) return;
    const rowHeight = cellAt(event.clientX, event.clientY).rowHeight;
    const columnWidth = view.getBoundingClientRect().width / pc.columns;
    // A drag (a swipe, or a selection of the text) is no tap and no click.
    if (Math.abs(pointer.startY - event.clientY) > rowHeight / 2 ||
        Math.abs(pointer.startX - event.clientX) > columnWidth / 2) {
      pointer.moved = true;
    }
    swipe(event, rowHeight);
  }
  // In the reading view a finger up or down moves the text as on the picture, by
  // the view's own rows; sideways the browser pans the rows.
  function readingPointerMove(event) {
    if (event.pointerId === pointer.id) swipe(event, reading.rows[pc.textRow].getBoundingClientRect().height);
  }
  function swipe(event, rowHeight) {
    if (!running || !started || event.pointerType !== 'touch' || pointer.down > 1) return;
    const rows = Math.trunc((pointer.startY - event.clientY) / rowHeight);
    if (rows === pointer.rowsDone) return;
    Module._wpinfo_web_swipe(rows - pointer.rowsDone);
    pointer.rowsDone = rows;
    wakeByVisitor();
  }
  function pointerUp(event) {
    pointer.down = Math.max(0, pointer.down - 1);
    if (event.pointerId !== pointer.id) return;
    pointer.id = null;
    if (!running || !started || pointer.moved) return;
    const cell = cellAt(event.clientX, event.clientY);
    if (event.pointerType === 'touch') {
      Module._wpinfo_web_tap(cell.column, cell.row);
      wakeByVisitor();
    } else if (event.button === 0 && Module._wpinfo_web_click(cell.column, cell.row)) {
      wakeByVisitor();
    }
  }
  function pointerCancel(event) {
    pointer.down = Math.max(0, pointer.down - 1);
    if (event.pointerId === pointer.id) pointer.id = null;
  }

  // The wheel scrolls by text lines: a line per row height that it turns.
  const wheel = { pixels: 0 };
  function wheelTurn(event) {
    if (event.ctrlKey || !running || !started) return;  // Ctrl+wheel zooms the page
    event.preventDefault();
    const rowHeight = view.getBoundingClientRect().height / pc.rows;
    if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) wheel.pixels += event.deltaY * rowHeight;
    else if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) wheel.pixels += event.deltaY * view.clientHeight;
    else wheel.pixels += event.deltaY;
    const lines = Math.trunc(wheel.pixels / rowHeight);
    if (lines === 0) return;
    wheel.pixels -= lines * rowHeight;
    Module._wpinfo_web_swipe(lines);
    wakeByVisitor();
  }

  // The character of each code of the font shown: its code page, as the program
  // loaded it with the font, read at each picture.
  const codePage = {
    table: [],
    read() {
      const at = Module._wpinfo_web_characters() >> 2;
      this.table = Array.from(HEAPU32.subarray(at, at + 256), function (letter) { return String.fromCodePoint(letter); });
    },
    character(code) { return code === 0 ? ' ' : this.table[code]; },
  };

  // The screen as text over the picture, in step with it: selectable (a selection
  // on the picture copies the characters under it, a line a row), read by a screen
  // reader, and the whole information text for the browser's find. The text
  // window's rows are the text's own lines, each once, in blocks of a page: a block
  // out of view is hidden until found, and so is a line out of view, so that the
  // browser lays out and styles only the blocks in view and a scroll touches only
  // the lines that came and went. A line found brings the view to it. Rows that
  // show anything else (the banner, the status row, what covers the text) are
  // mirrored as they are; a dialog is a dialog of its own cells. Sizes come from
  // the stylesheet, through the custom properties on the layer.
  const text = {
    layer: document.getElementById('text'),
    above: document.getElementById('above'),
    lines: document.getElementById('lines'),
    over: document.getElementById('over'),
    below: document.getElementById('below'),
    said: document.getElementById('said'),
    rows: [],  // the mirrored rows, by screen row
    lineElements: [],
    revealed: new Set(),  // the blocks and lines not hidden now, by us or by the browser's find
    shownTop: -1,
    rowHeight: 0,
    across: 1,
    moved: false,  // the visitor has given a key, a swipe or a turn of the wheel since the last picture
    sheetChanged: false,  // the core took a newer sheet since the last picture
    foundLine: null,  // a line found while the view could not go to it

    characters(codes) {
      let out = '';
      for (const code of codes) out += codePage.character(code);
      return out.replace(/\s+$/, '');
    },
    // The characters of `row` from column `first` up to `last`.
    cells(screen, row, first, last) {
      const codes = [];
      for (let column = first; column <= last; ++column) codes.push(screen[2 * (row * pc.columns + column)]);
      return this.characters(codes);
    },
    screenRow(screen, row) {
      return this.cells(screen, row, 0, pc.columns - 1);
    },
    lineText(index) {
      const at = Module._wpinfo_web_text() + index * pc.columns;
      return this.characters(HEAPU8.subarray(at, at + pc.columns));
    },
    makeRows() {
      for (let row = 0; row < pc.rows; ++row) {
        const element = document.createElement('div');
        element.className = 'row';
        element.style.setProperty('--at', row);
        const parent = row < pc.textRow ? this.above
          : row < pc.textRow + pc.pageLines ? this.over : this.below;
        if (parent === this.above) element.setAttribute('aria-hidden', 'true');  // the picture's blocks
        parent.appendChild(element);
        this.rows.push(element);
      }
      this.nameBanner();
      this.over.hidden = true;
      this.lines.style.setProperty('--block-lines', pc.pageLines);
      // One listener for every line: the browser reveals the line, then its block.
      this.lines.addEventListener('beforematch', (event) => {
        this.revealed.add(event.target);
        if (event.target.wpinfoLine !== undefined) showLine(event.target.wpinfoLine);
      });
    },
    // The banner's words, not its blocks, on the picture and in the reading view.
    nameBanner() {
      for (const banner of [this.above, reading.rows[0].parentElement]) banner.setAttribute('aria-label', document.title);
    },
    // A newer sheet's lines in place of the old ones, once it is drawn; none made yet, they wait.
    remakeLines() {
      this.sheetChanged = false;
      if (this.lineElements.length === 0) return;
      this.lines.textContent = '';
      this.lineElements = [];
      this.revealed.clear();
      this.makeLines();
    },
    // After the first frame: the whole text, for find and the screen reader.
    makeLines() {
      if (this.lineElements.length > 0 || !Module._wpinfo_web_text()) return;
      const count = Module._wpinfo_web_text_lines();
      const blocks = document.createDocumentFragment();
      let block = null;
      for (let index = 0; index < count; ++index) {
        if (index % pc.pageLines === 0) {
          block = document.createElement('div');
          block.setAttribute('hidden', 'until-found');
          blocks.appendChild(block);
        }
        const element = document.createElement('div');
        element.textContent = this.lineText(index);
        element.setAttribute('hidden', 'until-found');
        element.wpinfoLine = index;
        block.appendChild(element);
        this.lineElements.push(element);
      }
      this.lines.appendChild(blocks);
      this.makeTimetable();
      this.shownTop = -1;
      this.update();
    },
    // The timetable as F4 lists it, after the text window's lines: found and read, not seen.
    makeTimetable() {
      if (this.timetable) this.timetable.remove();
      const count = Module._wpinfo_web_timetable_lines();
      this.timetable = document.createElement('div');
      this.timetable.id = 'timetable';
      this.timetable.hidden = count === 0;
      if (count > 0) this.timetable.setAttribute('hidden', 'until-found');
      this.timetable.style.top = `calc(${pc.textRow} * var(--row))`;
      const at = Module._wpinfo_web_timetable();
      for (let index = 0; index < count; ++index) {
        const element = document.createElement('div');
        element.textContent = this.characters(HEAPU8.subarray(at + index * pc.columns, at + (index + 1) * pc.columns));
        this.timetable.appendChild(element);
      }
      this.layer.appendChild(this.timetable);
    },
    // The width of the layer's font, per CSS pixel of its size, from a probe kept in
    // the layer at a size of its own, so that reading it forces no layout.
    fontWidth() {
      return this.probe.getBoundingClientRect().width / kProbeFontPx;
    },
    makeProbe() {
      this.probe = document.createElement('span');
      this.probe.className = 'probe';
      this.probe.setAttribute('aria-hidden', 'true');
      this.probe.textContent = 'M'.repeat(pc.columns);
      this.layer.appendChild(this.probe);
    },
    // Sizes from the picture's: a row's height, and 80 characters across its width.
    layOut(width, height, fontWidth) {
      if (this.rows.length === 0) this.makeRows();
      const rowHeight = height / pc.rows;
      const across = fontWidth > 0 ? width / (fontWidth * rowHeight) : 1;
      this.layer.style.setProperty('--row', rowHeight + 'px');
      this.layer.style.setProperty('--cell', width / pc.columns + 'px');
      this.layer.style.setProperty('--across', across);
      this.rowHeight = rowHeight;
      this.across = across;
      this.placeLines();
    },
    // Set on the lines' box itself: a property that every line inherited would
    // have the browser style all of them again at each scroll.
    placeLines() {
      this.lines.style.transform =
        `translateY(${(pc.textRow - this.shownTop) * this.rowHeight}px) scaleX(${this.across})`;
    },
    // Only the lines of the old view and of the new one, and their blocks, change.
    showLines(top) {
      const shown = new Set();
      for (let index = top; index < Math.min(top + pc.pageLines, this.lineElements.length); ++index) {
        const element = this.lineElements[index];
        shown.add(element).add(element.parentElement);
      }
      for (const element of this.revealed) {
        if (!shown.has(element)) element.setAttribute('hidden', 'until-found');
      }
      for (const element of shown) element.removeAttribute('hidden');
      this.revealed = shown;
      this.shownTop = top;
      this.placeLines();
    },
    // The lines that a scroll from `from` to `top` brought into view, at most a page.
    cameIntoView(from, top) {
      const came = [];
      for (let index = top; index < Math.min(top + pc.pageLines, this.lineElements.length); ++index) {
        if (index < from || index >= from + pc.pageLines) came.push(this.lineElements[index].textContent);
      }
      return came;
    },
    // What the screen reader says: the lines that the visitor's own scroll brought,
    // nothing for a scroll by itself (the venue's) or for the first page.
    tell(from, top) {
      const words = this.moved && from >= 0 ? this.cameIntoView(from, top).join('\n') : '';
      if (this.said.textContent !== words) this.said.textContent = words;
      this.moved = false;
    },
    // After each picture: the lines in view, the rows that show something else, and the dialog.
    // Until the lines are made the text window's rows wait for them.
    update() {
      const screen = HEAPU8.subarray(Module._wpinfo_web_screen(), Module._wpinfo_web_screen() + pc.screenBytes);
      const frame = dialogFrame();
      const top = Module._wpinfo_web_top_line();
      const from = this.shownTop;
      if (top !== this.shownTop) this.showLines(top);
      this.tell(from, top);
      let covered = false;
      for (let row = 0; row < pc.rows; ++row) {
        let shown = this.screenRow(screen, row);
        const line = row - pc.textRow + top;
        if (row >= pc.textRow && row < pc.textRow + pc.pageLines && this.lineElements.length === 0) {
          shown = '';
        } else if (row >= pc.textRow && row < pc.textRow + pc.pageLines) {
          const element = this.lineElements[line];
          const own = element !== undefined && shown === element.textContent;
          if (element) element.classList.toggle('covered', !own);
          if (own) shown = '';
          else covered = true;
        }
        if (frame && row >= frame.top && row <= frame.bottom) shown = '';  // the dialog's own
        if (this.rows[row].textContent !== shown) this.rows[row].textContent = shown;
      }
      this.over.hidden = !covered;
      dialog.update(screen, frame);
      if (!frame && this.foundLine !== null) {
        const found = this.foundLine;
        this.foundLine = null;
        setTimeout(function () { showLine(found); }, 0);
      }
    },
    // The rows as the picture shows them from the top, each its element with text.
    shownRows() {
      const rows = [];
      for (let row = 0; row < pc.rows; ++row) {
        const line = this.lineElements[row - pc.textRow + this.shownTop];
        const inView = row >= pc.textRow && row < pc.textRow + pc.pageLines && line !== undefined;
        if (this.rows[row].textContent) rows.push(this.rows[row]);
        else if (inView && !line.classList.contains('covered')) rows.push(line);
        rows.push(...dialog.rowsAt(row));
      }
      return rows;
    },
  };

  // The reading view: the screen's rows as text in their colours, at a size the
  // visitor chooses, in place of the picture; the keys go on moving the view, and
  // the picture comes back at the same line, which is the core's.
  const reading = {
    element: document.getElementById('reading'),
    rows: [],  // by screen row
    drawn: [],  // each row's codes and attributes as last shown
    kSizes: [10, 12, 14, 16, 18, 20, 24, 28, 32, 40],
    size: 3,
    on: false,
    button: null,

    makeRows() {
      const parts = ['reading-top', 'reading-window', 'reading-bottom'].map((id) => document.getElementById(id));
      for (let row = 0; row < pc.rows; ++row) {
        const element = document.createElement('div');
        const part = row < pc.textRow ? 0 : row < pc.textRow + pc.pageLines ? 1 : 2;
        parts[part].appendChild(element);
        this.rows.push(element);
        this.drawn.push('');
      }
      document.getElementById('smaller').addEventListener('click', () => this.resize(-1));
      document.getElementById('bigger').addEventListener('click', () => this.resize(1));
      this.resize(0);
    },
    resize(step) {
      this.size = Math.max(0, Math.min(this.kSizes.length - 1, this.size + step));
      this.element.style.setProperty('--reading-size', this.kSizes[this.size] + 'px');
    },
    // Marked on the bar where the picture's cells are too narrow to read, not switched
    // on: the page opens as the party's screen looks, and the text is one tap away.
    suggest(narrow) {
      if (this.button) this.button.classList.toggle('suggested', narrow);
    },
    toggle() {
      if (watch.firstPictureMs === null || !running) return;
      this.on = !this.on;
      this.button.setAttribute('aria-pressed', String(this.on));
      view.hidden = this.on;
      this.element.hidden = !this.on;
      if (this.on) this.update();
      else fitCanvas();
    },
    // A row in runs of one attribute: a span each, in the palette's colours.
    showRow(row, screen) {
      const element = this.rows[row];
      element.textContent = '';
      let column = 0;
      while (column < pc.columns) {
        const attribute = screen[2 * (row * pc.columns + column) + 1];
        let codes = '';
        for (; column < pc.columns && screen[2 * (row * pc.columns + column) + 1] === attribute; ++column) {
          const code = screen[2 * (row * pc.columns + column)];
          codes += codePage.character(code);
        }
        const run = document.createElement('span');
        run.textContent = codes;
        run.style.color = readable(pc.palette[attribute & 15], pc.palette[attribute >> 4]);
        run.style.background = pc.palette[attribute >> 4];
        element.appendChild(run);
      }
    },
    // After each picture: the rows that changed.
    update() {
      if (!this.on) return;
      const screen = HEAPU8.subarray(Module._wpinfo_web_screen(), Module._wpinfo_web_screen() + pc.screenBytes);
      for (let row = 0; row < pc.rows; ++row) {
        const drawn = screen.subarray(2 * row * pc.columns, 2 * (row + 1) * pc.columns).join();
        if (drawn === this.drawn[row]) continue;
        this.drawn[row] = drawn;
        this.showRow(row, screen);
      }
    },
  };

  // WCAG's relative luminance of a palette colour ('#RRGGBB').
  function luminance(colour) {
    const linear = [1, 3, 5].map(function (at) {
      const channel = parseInt(colour.slice(at, at + 2), 16) / 255;
      return channel <= 0.04045 ? channel / 12.92 : Math.pow((channel + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  }
  function contrast(one, other) {
    const [light, dark] = [luminance(one), luminance(other)].sort(function (a, b) { return b - a; });
    return (light + 0.05) / (dark + 0.05);
  }
  // The text colour of a run in the reading view: the screen's, unless it is too faint on
  // its background to read (under WCAG's 4.5:1), then the palette's black or white,
  // whichever stands out more. The picture keeps the screen's own.
  const kReadableContrast = 4.5;
  function readable(foreground, background) {
    if (contrast(foreground, background) >= kReadableContrast) return foreground;
    const black = pc.palette[pc.black];
    const white = pc.palette[pc.white];
    return contrast(black, background) >= contrast(white, background) ? black : white;
  }

  // The frame of the dialog that the core shows, or null.
  function dialogFrame() {
    const at = Module._wpinfo_web_dialog() >> 2;
    if (at === 0) return null;
    return { left: HEAP32[at], top: HEAP32[at + 1], right: HEAP32[at + 2], bottom: HEAP32[at + 3] };
  }

  // A dialog of the core as a dialog of the page: named after its title bar, its rows
  // the cells inside the frame, and its choices, where the core paints one of them as
  // chosen, a list whose chosen item follows the bar. Focus goes into it and back.
  const dialog = {
    element: document.getElementById('dialog'),
    shape: '',  // the texts and places it was made of
    list: null,
    options: [],
    focusBack: null,

    // A row of the dialog, where the picture shows it: `from` is its first column.
    makeRow(row, from, words) {
      const element = document.createElement('div');
      element.className = 'row';
      element.style.setProperty('--at', row);
      element.style.setProperty('--column', from + words.search(/\S|$/));
      element.textContent = words.trim();
      element.wpinfoRow = row;
      return element;
    },
    // The inner row whose cells the core paints in another colour than the frame's: the choice.
    chosenRow(screen, frame) {
      const frameColour = screen[2 * (frame.top * pc.columns + frame.left) + 2 * pc.columns + 1];
      for (let row = frame.top + 1; row < frame.bottom; ++row) {
        for (let column = frame.left + 1; column < frame.right; ++column) {
          if (screen[2 * (row * pc.columns + column) + 1] !== frameColour) return row;
        }
      }
      return -1;
    },
    // The choices: the rows with words around the chosen one.
    listRows(inner, chosen) {
      if (chosen < 0) return null;
      let first = chosen;
      while (first > 0 && inner[first - 1].trim()) --first;
      let last = chosen;
      while (last + 1 < inner.length && inner[last + 1].trim()) ++last;
      return { first, last };
    },
    update(screen, frame) {
      if (!frame) {
        this.close();
        return;
      }
      const title = text.cells(screen, frame.top, frame.left + 1, frame.right - 1);
      const inner = [];
      for (let row = frame.top + 1; row < frame.bottom; ++row) {
        inner.push(text.cells(screen, row, frame.left + 1, frame.right - 1));
      }
      const chosenRow = this.chosenRow(screen, frame);
      const chosen = chosenRow < 0 ? -1 : chosenRow - frame.top - 1;
      const list = this.listRows(inner, chosen);
      const shape = JSON.stringify([frame, title, inner, list && [list.first, list.last]]);
      if (shape !== this.shape) this.make(frame, title, inner, list, shape);
      if (this.list) this.choose(chosen - list.first);
      this.open();
    },
    make(frame, title, inner, list, shape) {
      const heading = this.makeRow(frame.top, frame.left + 1, title);
      heading.id = 'dialog-title';
      const rows = [heading];
      this.list = null;
      this.options = [];
      inner.forEach((words, at) => {
        const row = this.makeRow(frame.top + 1 + at, frame.left + 1, words);
        if (list && at >= list.first && at <= list.last) {
          if (!this.list) this.list = this.makeList(rows.slice(1).filter((above) => above.textContent).pop());
          row.setAttribute('role', 'option');
          row.id = 'dialog-option-' + (at - list.first);
          this.options.push(row);
          this.list.appendChild(row);
        } else {
          rows.push(row);
        }
        if (this.list && at === list.first) rows.push(this.list);
      });
      this.element.replaceChildren(...rows);
      this.shape = shape;
    },
    // The list, named by the nearest row with words above it, if any.
    makeList(above) {
      const list = document.createElement('div');
      list.setAttribute('role', 'listbox');
      list.tabIndex = -1;
      if (above !== undefined) {
        above.id = 'dialog-question';
        list.setAttribute('aria-labelledby', 'dialog-question');
      }
      return list;
    },
    choose(index) {
      this.options.forEach((option, at) => option.setAttribute('aria-selected', String(at === index)));
      const id = this.options[index] ? this.options[index].id : '';
      if (this.list.getAttribute('aria-activedescendant') !== id) this.list.setAttribute('aria-activedescendant', id);
    },
    // The screen behind is not read while the dialog is open.
    hideBehind(hidden) {
      for (const part of [text.above.parentElement, text.lines, text.over, text.below]) {
        if (hidden) part.setAttribute('aria-hidden', 'true');
        else part.removeAttribute('aria-hidden');
      }
    },
    open() {
      if (!this.element.hidden) return;
      this.focusBack = document.activeElement;
      this.element.hidden = false;
      this.hideBehind(true);
      this.focusIn();
    },
    // Once the picture is shown: before the first, the page does not take focus.
    focusIn() {
      if (!this.element.hidden) (this.list || this.element).focus();
    },
    close() {
      if (this.element.hidden) return;
      const hadFocus = this.element.contains(document.activeElement);
      this.element.hidden = true;
      this.element.replaceChildren();
      this.shape = '';
      this.list = null;
      this.options = [];
      this.hideBehind(false);
      if (!hadFocus) return;
      if (this.focusBack && this.focusBack.isConnected && this.focusBack !== document.body) this.focusBack.focus();
      else document.activeElement.blur();
    },
    rowsAt(row) {
      if (this.element.hidden) return [];
      return Array.from(this.element.querySelectorAll('.row')).filter((element) => element.wpinfoRow === row);
    },
  };

  // A copy of a selection on the text layer: the part of each row it covers, a line
  // a row, as the picture shows them (the browser would join rows it places itself).
  function copySelection(event) {
    const selection = document.getSelection();
    if (selection.rangeCount === 0 || selection.isCollapsed || !text.layer.contains(selection.anchorNode)) return;
    const parts = text.shownRows().map((row) => selectedPart(selection, row)).filter((part) => part !== null);
    while (parts.length > 1 && parts[parts.length - 1] === '') parts.pop();  // up to the next row's start
    if (parts.length === 0) return;
    event.clipboardData.setData('text/plain', parts.join('\n'));
    event.preventDefault();
  }

  // The part of `element`'s text that the selection covers, or null.
  function selectedPart(selection, element) {
    for (let at = 0; at < selection.rangeCount; ++at) {
      const range = selection.getRangeAt(at);
      if (!range.intersectsNode(element)) continue;
      const part = document.createRange();
      part.selectNodeContents(element);
      if (range.compareBoundaryPoints(Range.START_TO_START, part) > 0) part.setStart(range.startContainer, range.startOffset);
      if (range.compareBoundaryPoints(Range.END_TO_END, part) < 0) part.setEnd(range.endContainer, range.endOffset);
      return part.toString();
    }
    return null;
  }

  // The view brought to a line the browser's find has found, by the viewer's own
  // keys: pages, then lines. While a dialog is open (the sound dialog of a first
  // visit) or the program has not started, the line waits for the view.
  function showLine(index) {
    if (!running) return;
    if (!started || dialogFrame()) {
      text.foundLine = index;
      return;
    }
    const top = Module._wpinfo_web_top_line();
    let steps = 0;
    if (index < top) steps = index - top;
    else if (index >= top + pc.pageLines) steps = index - (top + pc.pageLines - 1);
    const pages = Math.trunc(steps / pc.pageLines);
    for (let page = 0; page < Math.abs(pages); ++page) sendKey(pages > 0 ? 'PageDown' : 'PageUp', false, false, false);
    const lines = steps - pages * pc.pageLines;
    for (let line = 0; line < Math.abs(lines); ++line) sendKey(lines > 0 ? 'ArrowDown' : 'ArrowUp', false, false, false);
  }

  // The device chosen on an earlier visit, -1 when there is none or no storage.
  function storedDevice() {
    try {
      const kept = window.localStorage.getItem(kDeviceKey);
      return kept !== null && /^\d{1,3}$/.test(kept) && Number(kept) <= 255 ? Number(kept) : -1;
    } catch (error) {
      return -1;
    }
  }

  // The last byte of the music file just written; without storage, the next visit asks again.
  function storeDevice(name) {
    const bytes = FS.readFile(name);
    try {
      window.localStorage.setItem(kDeviceKey, String(bytes[bytes.length - 1]));
    } catch (error) {
      // A refused or full storage: the viewer runs on as it does without one.
    }
    watch.stored += 1;
  }

  // The site's music file, fetched as the page started, put into the program's folder before it runs.
  const musicFile = wpinfoFetched ? wpinfoFetched.music : Promise.resolve(null);
  function loadFiles() {
    FS.mkdir(kHome);
    FS.chdir(kHome);
    addRunDependency('wpinfo-files');
    Promise.all([musicFile, packFile]).then(function (files) {
      if (files[0]) FS.writeFile(kHome + '/' + pc.musicFile, new Uint8Array(files[0]));
      packBytes = files[1];
      removeRunDependency('wpinfo-files');
    }, function (error) {
      loadHold.release();
      wpinfoLoading.failed(kPackFile, error.message);
    });
  }

  // The site's pack file, as index.html names it (a party's page; none on the default
  // site): a file of the site's folder, fetched before the program starts, at most
  // as large as the program takes. A fault is the page's one line, and the program
  // does not start.
  const kPackFile = (function () {
    const named = document.querySelector('meta[name="wpinfo-pack"]');
    return named ? named.content : null;
  })();
  function fetchPackFile(name) {
    if (!/^[A-Za-z0-9][A-Za-z0-9+._-]*$/.test(name)) return Promise.reject(new Error('not a file of this site'));
    return fetch(name, { cache: 'no-store' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      if (Number(response.headers.get('Content-Length')) > pc.mostPackFileBytes) throw new Error('too large');
      const reader = response.body.getReader();
      const parts = [];
      let length = 0;
      function readOn() {
        return reader.read().then(function (part) {
          if (part.done) return parts;
          length += part.value.length;
          if (length > pc.mostPackFileBytes) {
            reader.cancel().catch(function () {});
            throw new Error('too large');
          }
          parts.push(part.value);
          return readOn();
        });
      }
      return readOn().then(function () {
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const part of parts) {
          bytes.set(part, at);
          at += part.length;
        }
        return bytes;
      });
    });
  }
  const packFile = kPackFile === null ? Promise.resolve(null) : fetchPackFile(kPackFile);
  let packBytes = null;  // once fetched, until the program has them

  // The site's pack file looked at again after each pause that the sheet shown sets. Its
  // own checksum, its last 4 bytes, tells a changed file: the HTTP cache may answer a
  // conditional request with a 200, and a static server's dates change once a second.
  // A file that is neither the sheet's nor the one handed over last goes to the program,
  // which shows it or says on its status row why not. Offline, the next look tries again.
  const follow = {
    timer: null,
    pauseMs: 0,
    shown: null,  // the checksum of the sheet's file, which the core has checked
    handed: null,  // the file handed over last: damaged, its checksum may be a good file's
    checksum(bytes) { return bytes.length + ':' + Array.from(bytes.subarray(-4)).join(); },
    wasHanded(bytes) {
      const handed = this.handed;
      return handed !== null && handed.length === bytes.length && handed.every(function (byte, at) { return byte === bytes[at]; });
    },
    // The core shows the sheet of `bytes`: the next look is a pause after this.
    shows(bytes, pauseSeconds) {
      this.shown = this.checksum(bytes);
      this.pauseMs = pauseSeconds * 1000;
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.look(), this.pauseMs);
    },
    look() {
      if (!running) return;
      fetchPackFile(kPackFile).then((bytes) => {
        if (running && this.checksum(bytes) !== this.shown && !this.wasHanded(bytes)) this.hand(bytes);
      }, function () {}).then(() => {
        watch.packLooks += 1;
        this.timer = setTimeout(() => this.look(), this.pauseMs);
      });
    },
    hand(bytes) {
      this.handed = bytes;
      const at = Module._wpinfo_web_newer_pack_file(bytes.length);
      if (!at) return;
      HEAPU8.set(bytes, at);
      wake();
    },
  };

  // Into the program, which reads them as it starts; it takes no more than the page fetches.
  function handPackFile() {
    if (packBytes === null) return;
    const at = Module._wpinfo_web_pack_file(packBytes.length);
    if (at) HEAPU8.set(packBytes, at);
    packBytes = null;
  }

  // The program's start in tasks of about kTaskMs each: one on a fast machine, several
  // on a phone, none of them long there.
  const turns = {
    kTaskMs: 10,
    since: 0,  // the task's start
    due() { return performance.now() - this.since >= this.kTaskMs; },
    take() {
      return new Promise((resolve) => setTimeout(() => {
        this.since = performance.now();
        resolve();
      }, 0));
    },
  };

  // The program, compiled, with the runtime's imports; a failed fetch says so on the page.
  function instantiateWasm(imports, done) {
    if (!wpinfoFetched) return {};  // index.html has said what to do
    wpinfoFetched.program
      .then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          return { instance: instance, module: module };
        });
      })
      .then(function (result) {
        turns.since = performance.now();
        done(result.instance, result.module);
      },
            function (error) {
              loadHold.release();
              wpinfoLoading.failed(wpinfoFetched.programFile, error.message);
            });
    return {};
  }

  // As the page words it, or the sheet of the site's pack file.
  const kPageClosingLine = document.getElementById('end-line').textContent;
  const kPageAgain = document.getElementById('again').textContent;
  let closingLine = kPageClosingLine;

  function showEnd(line) {
    loadHold.release();
    running = false;
    wake();
    audio.stop();
    view.hidden = true;
    reading.element.hidden = true;
    bar.hidden = true;
    document.getElementById('end-line').textContent = line;
    document.getElementById('end').hidden = false;
    document.getElementById('again').focus();
  }

  // The program has its screen: the bar on a touch screen, and the picture's size.
  function layOut() {
    laidOut = true;
    bar.hidden = !isTouchScreen();
    fitCanvas();
  }

  // The site kept for the next visit without a network; browsers allow this over
  // https and on localhost only.
  // The music file, fetched already, is handed to the worker of a first visit
  // instead of fetched again.
  function canKeepSite() { return 'serviceWorker' in navigator && window.isSecureContext; }
  function keepSite() {
    if (!canKeepSite()) return;
    const firstVisit = navigator.serviceWorker.controller === null;
    // The worker keeps the pack file that the page hands it once its sheet is shown.
    const worker = kPackFile === null ? 'sw.js'
      : 'sw.js?pack=' + encodeURIComponent(kPackFile) + '&name=' + encodeURIComponent(kPackName);
    navigator.serviceWorker.register(worker).catch(function () {});
    if (!firstVisit) return;
    Promise.all([navigator.serviceWorker.ready, musicFile]).then(function (ready) {
      const registration = ready[0];
      const bytes = ready[1];
      if (bytes && registration.active) registration.active.postMessage({ musicFile: bytes.slice(0) });
    });
  }

  // The pack file whose sheet the core shows, whole and checked, is the one the worker
  // keeps: a damaged one served since never takes its place.
  function keepPackFile(bytes) {
    if (!canKeepSite()) return;
    navigator.serviceWorker.ready.then(function (registration) {
      if (registration.active) registration.active.postMessage({ packFile: bytes.buffer });
    });
  }

  // What the first picture needs alone is done before it; the rest after the frame
  // that shows it, each its own task, so that none holds a phone's main thread long:
  // the text layer and the dialog's rows, the text's lines, the kept site.
  function showFirstPicture() {
    document.getElementById('status').hidden = true;
    view.hidden = false;
    afterNextFrame(function () {
      watch.firstFrameMs = performance.now();
      fitCanvas();  // the text layer measures its font now that it is shown
      updateLayers();
      dialog.focusIn();
      setTimeout(function () {
        text.makeLines();
        loadHold.release();  // the lines are there
        setTimeout(function () {
          keepSite();
          watch.settledMs = performance.now();
        }, 0);
      }, 0);
    });
  }

  // The screen's characters over the picture, as text, and the reading view's.
  function updateLayers() {
    codePage.read();
    if (text.sheetChanged) text.remakeLines();
    text.update();
    reading.update();
  }

  // Once the browser has styled, laid out and painted the next frame: a task
  // posted from its animation frame runs after that frame's work. A hidden page
  // has no frames: a task of its own then.
  function afterNextFrame(then) {
    if (document.hidden) setTimeout(then, 0);
    else requestAnimationFrame(function () { setTimeout(then, 0); });
  }

  Module.web = {
    audio: audio,
    turns: turns,
    draw(at, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      painter.putImageData(
          new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, width * height * 4), width, height),
          0, 0);
      watch.draws += 1;
      watch.lastDrawMs = performance.now();
      if (watch.firstPictureMs === null) {
        watch.firstPictureMs = watch.lastDrawMs;
        showFirstPicture();
        return;
      }
      updateLayers();
      if (watch.keyDownMs !== null) {
        const keyDownMs = watch.keyDownMs;
        watch.keyToPictureMs.push(watch.lastDrawMs - keyDownMs);
        afterNextFrame(function () { watch.keyToFrameMs.push(performance.now() - keyDownMs); });
      }
      watch.keyDownMs = null;
    },
    // Resolves at the next key event, or once `timeoutMs` has passed if it is given.
    nextKeyEvent(timeoutMs) {
      watch.keyWaits += 1;
      return new Promise(function (resolve) {
        wakeKeyWait = resolve;
        if (timeoutMs === undefined) return;
        setTimeout(function () { if (wakeKeyWait === resolve) wake(); }, timeoutMs);
      });
    },
    layOut: layOut,
    // A pack file's sheet shown, at the start or later: the page's words where it has
    // them, its lines, the next look for a newer file, and the file kept for offline visits.
    takeSheet(title, description, closing, again, pauseSeconds, bytes) {
      document.title = title;
      document.querySelector('meta[name="description"]').content = description || title;
      closingLine = closing || kPageClosingLine;
      document.getElementById('again').textContent = again || kPageAgain;
      text.nameBanner();
      text.sheetChanged = true;
      watch.sheets += 1;
      follow.shows(bytes, pauseSeconds);
      keepPackFile(bytes);
    },
    packFault(reason) {
      loadHold.release();
      wpinfoLoading.show(kPackFile === null ? reason : kPackFile + ': ' + reason);
    },
    // After F3, named by the interface text, which pads the name to its dialog's width.
    nameTimetableKey(name) {
      if (timetableKey) timetableKey.remove();
      timetableKey = null;
      if (name === '') return;
      timetableKey = addBarButton('F4', name.trim().replace(/ +/g, ' '), function () { pressKey('F4'); });
      bar.insertBefore(timetableKey, bar.children[3]);
    },
    storedDevice: storedDevice,
    storeDevice: storeDevice,
    offerDownload(name) {
      const bytes = FS.readFile(name);
      const link = document.createElement('a');
      // A calendar as what it is, so that a phone offers it to its calendar.
      const type = name.endsWith('.ics') ? 'text/calendar' : 'application/octet-stream';
      link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    },
    showEnd(code) {
      watch.ended = code;
      showEnd(closingLine);
    },
  };

  // The options that are URL parameters too (?venue, ?venue=2&venue-resume=60,
  // &venue-device=covox) given to the viewer as the native programs take them.
  const parameters = new URLSearchParams(location.search);
  Module.arguments = wpinfoPc.pageOptions.filter(function (name) { return parameters.has(name); })
      .map(function (name) {
        const value = parameters.get(name);
        return '--' + name + (value === '' ? '' : '=' + value);
      });

  Module.preRun = [loadFiles];
  Module.instantiateWasm = instantiateWasm;
  Module.onRuntimeInitialized = function () {
    handPackFile();
    started = true;
  };
  Module.onAbort = function () { showEnd(words.page_crash); };

  text.makeProbe();
  loadHold.hold();
  makeBar();
  reading.makeRows();
  window.addEventListener('resize', fitCanvas);
  // Hidden, the music plays on, as any player's does: it only keeps more ahead.
  document.addEventListener('visibilitychange', function () { audio.pump(); });
  document.addEventListener('fullscreenchange', fitCanvas);
  window.addEventListener('keydown', keyDown);
  document.addEventListener('copy', copySelection);
  view.addEventListener('pointerdown', pointerDown);
  view.addEventListener('pointermove', pointerMove);
  view.addEventListener('pointerup', pointerUp);
  view.addEventListener('pointercancel', pointerCancel);
  view.addEventListener('wheel', wheelTurn, { passive: false });
  reading.element.addEventListener('pointerdown', pointerDown);
  reading.element.addEventListener('pointermove', readingPointerMove);
  reading.element.addEventListener('pointerup', pointerCancel);  // a tap there is the buttons' alone
  reading.element.addEventListener('pointercancel', pointerCancel);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });

  // Read by the browser tests and the figures: what the core shows and what the page did.
  window.wpinfoPage = {
    watch: watch,
    screen() { return Array.from(HEAPU8.subarray(Module._wpinfo_web_screen(), Module._wpinfo_web_screen() + pc.screenBytes)); },
    font() { return Array.from(HEAPU8.subarray(Module._wpinfo_web_font(), Module._wpinfo_web_font() + pc.fontBytes)); },
    topLine() { return Module._wpinfo_web_top_line(); },
    soundDevice() { return Module._wpinfo_web_sound_device(); },
    keyWaits() { return watch.keyWaits; },
    fileExists(name) { return FS.analyzePath(kHome + '/' + name).exists; },
    files() { return FS.readdir(kHome).filter(function (name) { return name !== '.' && name !== '..'; }); },
    audioPeakNow() { return audio.peakNow(); },
    audioState() { return audio.context ? audio.context.state : 'none'; },
    audioPath() { return audio.path; },
    audioTime() { return audio.context ? audio.context.currentTime : performance.now() / 1000; },
  };
})();
