// The page around the game: the canvas at 4:3, the keys, taps and swipes and the buttons of a touch
// screen, the speaker through Web Audio, the tab's visibility, and what the page's tests read. The program
// calls in through `Module.page` (see src/platform/web/browser/page_backend.cpp); the browser's events call
// the program's zelmor_page_* functions while it sleeps.
//
// The address may say ?seed=N (fixed random numbers, as --seed), ?volume=N (0-100, default 50), ?mute, and
// ?replay=FILE: a recording (docs/replay.md) beside the page, shown at its own pace (Escape stops it).
// zelmor-share.js records every game as a link and replays the game a link brings (#replay=...).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const view = document.getElementById('view');
  const screen = document.getElementById('screen');
  // Desynchronized: what the program puts into the canvas goes to the screen without a copy of the whole
  // canvas for every frame of the page, a large part of the browser's work in play.
  const screenContext = screen.getContext('2d', { alpha: false, desynchronized: true });
  const card = document.getElementById('card');
  const message = document.getElementById('message');
  const note = document.getElementById('note');
  const typing = document.getElementById('typing');
  const fullscreenButton = document.getElementById('fullscreen');

  let image = null;
  let imageAt = 0;

  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const muted = params.has('mute') || !AudioContextClass;
  let audio = null;
  let processor = null;

  let runtimeReady = false;
  let started = false;
  let running = false;
  let framePending = false;
  let pendingSleep = null;  // the program's sleep: { wake, wakeOnKey }
  let restart = null;  // after the end: what a click or a tap does

  function numberParam(name, fallback, low, high) {
    const value = Number(params.get(name));
    return params.has(name) && Number.isFinite(value) ? Math.min(high, Math.max(low, Math.round(value))) : fallback;
  }

  const page = {
    seed: numberParam('seed', -1, 0, 4294967295),
    volume: numberParam('volume', 50, 0, 100),
    audioBlock: 1024,  // samples per block of sound the page asks the program for
    replay: null,  // the recording to replay, as text
    timings: { ready: null, started: null, firstPaint: null },
    sound: { blocks: 0, audible: 0, connected: false },  // blocks of samples played, those not silent

    // The program sleeps: a wait longer than a frame on a timer, a shorter one until the next animation
    // frame, which runs the ticks that are due by then and paints what they drew.
    sleep(ms, wakeOnKey, wakeUp) {
      let timer = null;
      const sleep = {
        wakeOnKey,
        atFrame: ms >= 0 && ms <= frameMs,
        wake() {
          if (pendingSleep !== sleep) return;
          pendingSleep = null;
          if (timer !== null) clearTimeout(timer);
          wakeUp();
        },
      };
      pendingSleep = sleep;
      if (ms >= 0 && !sleep.atFrame && !document.hidden) timer = setTimeout(sleep.wake, ms);
      if (sleep.atFrame || ms < 0) {
        requestFrame();
      } else {
        // A long wait (the title's cursor blinks): what the program drew goes to the canvas at once, once
        // it has gone to sleep, with no animation frame asked for.
        Promise.resolve().then(() => { if (!document.hidden) Module._zelmor_page_frame(); });
      }
    },

    // Canvas pixels for each pixel of the picture, across and down (layout() sets them).
    multipleX: 1,
    multipleY: 1,

    paint(memory, at, width, height, x, y, w, h) {
      // The picture, already blown up to the canvas, is seen straight in the program's memory (a new view
      // only if that memory grew or the canvas changed).
      if (!image || image.data.buffer !== memory || imageAt !== at || image.width !== width ||
          image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height);
        imageAt = at;
      }
      if (screen.width === width && screen.height === height) screenContext.putImageData(image, 0, 0, x, y, w, h);
      if (page.timings.firstPaint === null) page.timings.firstPaint = performance.now();
    },

    sampleRate() { return audio && processor ? audio.sampleRate : 0; },

    // The speaker sounds, or has fallen silent: the sound node is connected, and the browser's audio
    // runs, only while there is something to play, so a silent game costs the browser's audio nothing.
    soundOn(on) {
      if (!processor || on === page.sound.connected) return;
      page.sound.connected = on;
      if (on) {
        processor.connect(audio.destination);
        if (!document.hidden) audio.resume();
      } else {
        processor.disconnect();
        audio.suspend();
      }
    },

    // The program reads a line (or no longer): the text field takes the phone's keyboard's typing.
    typing(on) {
      page.typingWanted = on;
      clearTyping();
      // A phone may not raise its keyboard for a field focused without the player's tap: until the player
      // has tapped, the bar says to.
      note.textContent = on && touchSeen ? 'tap to type' : '';
      if (on && touchSeen) {
        typing.focus({ preventScroll: true });
      } else if (!on && document.activeElement === typing) {
        typing.blur();
      }
    },
    typingWanted: false,

    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (stage.requestFullscreen) {
        stage.requestFullscreen().catch(() => {});
      }
    },

    // The program looks again at once (the viewer of a replay let it go on, or changed its pace).
    wakeUp() {
      const sleep = pendingSleep;
      if (sleep) sleep.wake();
    },

    // Set by the storage (zelmor-storage.pre.js): hands the game's folder to the browser's storage.
    storeFiles() {},
    whenStored() { return Promise.resolve(); },

    ended(exitCode, reason, problem) {
      running = false;
      page.exit = { exitCode, reason, problem };
      if (problem) console.warn('zelmor: ' + problem);
      requestFrame();
      page.soundOn(false);
      page.typing(false);
      const again = page.replay === null ? 'The game has ended' : problem ? 'The replay went wrong: ' + problem
                                                                         : 'The replay has ended';
      const playAgain = () => {
        // A new game, not the replay again.
        params.delete('replay');
        const search = params.toString();
        page.whenStored().then(() => location.replace(location.pathname + (search ? '?' + search : '')));
      };
      if (exitCode === 2 && page.replay !== null) {
        // Nothing ran: the card says what was wrong.
        showCard(again + '. Tap or click to play.', playAgain);
        return;
      }
      // Beside the picture, not over the last screen's text.
      note.textContent = again + '. Tap or click to play.';
      restart = playAgain;
    },
  };

  // ---- the picture ----

  // The picture at 4:3 as the monitor showed it, as large as the window allows. The canvas holds it blown
  // up by the whole multiples nearest the window's size, with sharp pixels, and the browser smooths that
  // to the window, so it is crisp at any size and no row of pixels is taller than the next. (The next
  // larger multiples would be a little sharper, but every frame of a larger canvas costs the browser more.)
  function layout() {
    touchLayout();
    const width = view.clientWidth, height = view.clientHeight;
    const w = Math.max(1, Math.floor(Math.min(width, height * 4 / 3)));
    const h = Math.max(1, Math.floor(w * 3 / 4));
    const ratio = window.devicePixelRatio || 1;
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    // At most 2560 x 2100 canvas pixels: beyond that the browser blows the rest up itself.
    page.multipleX = Math.min(4, Math.max(1, Math.round(w * ratio / 640)));
    page.multipleY = Math.min(6, Math.max(1, Math.round(h * ratio / 350)));
    if (screen.width !== 640 * page.multipleX || screen.height !== 350 * page.multipleY) {
      // The program paints all of it again at the next frame.
      screen.width = 640 * page.multipleX;
      screen.height = 350 * page.multipleY;
      requestFrame();
    }
  }

  let frameMs = 1000 / 60;  // how long a frame of the display lasts, as the last frames came
  let lastFrameAt = 0;

  function requestFrame() {
    if (framePending || document.hidden || !started) return;
    framePending = true;
    requestAnimationFrame((at) => {
      framePending = false;
      if (lastFrameAt > 0 && at - lastFrameAt > 4 && at - lastFrameAt < 50) frameMs = at - lastFrameAt;
      lastFrameAt = at;
      const sleep = pendingSleep;
      if (sleep && sleep.atFrame) sleep.wake();
      Module._zelmor_page_frame();
    });
  }

  // ---- starting, sound and the card ----

  // The card that says what the page is, with a line of its state ("tap or click to start").
  function showCard(text, onClick) {
    message.textContent = text;
    card.hidden = false;
    card.onclick = onClick;
  }

  function start() {
    if (started || !runtimeReady) return;
    started = true;
    running = true;
    card.hidden = true;
    card.onclick = null;
    page.timings.started = performance.now();
    if (audio) {
      // Started while the player's click allows it, then at rest until the speaker first sounds.
      audio.resume().then(() => { if (!page.sound.connected) audio.suspend(); });
      processor = audio.createScriptProcessor(page.audioBlock, 0, 1);
      processor.onaudioprocess = renderSound;  // connected when the speaker first sounds
    }
    Module.callMain([]);
  }

  function renderSound(event) {
    const out = event.outputBuffer.getChannelData(0);
    const at = Module._zelmor_page_audio(out.length);
    if (!at) {
      out.fill(0);
      return;
    }
    const samples = Module.HEAP16.subarray(at >> 1, (at >> 1) + out.length);
    let loud = 0;
    for (let i = 0; i < out.length; ++i) {
      out[i] = samples[i] / 32768;
      loud |= samples[i];
    }
    page.sound.blocks++;
    if (loud) page.sound.audible++;
  }

  // The browser lets a page sound only after the player has done something on it (unless told otherwise):
  // until then the page waits for a click or a key.
  function soundAllowed() { return muted || (audio && audio.state === 'running'); }

  function offerStart() {
    if (started) return;
    if (params.has('replay') && page.replay === null) {
      showCard('loading the replay ...', null);
      fetch(params.get('replay')).then((answer) => {
        if (!answer.ok) throw new Error(answer.status + ' ' + answer.statusText);
        return answer.text();
      }).then((text) => {
        page.replay = text;
        offerStart();
      }, (error) => showCard('The replay ' + params.get('replay') + ' cannot be loaded: ' + error.message, null));
      return;
    }
    if (soundAllowed()) {
      start();
      return;
    }
    showCard('tap or click to start', startByHand);
  }

  function startByHand() {
    if (audio) audio.resume();
    start();
  }

  if (!muted) {
    audio = new AudioContextClass();
    audio.onstatechange = () => { if (runtimeReady && !started && audio.state === 'running') start(); };
  }

  // ---- keys, visibility, resizing ----

  window.addEventListener('keydown', (event) => {
    if (!started) {
      if (!runtimeReady || event.ctrlKey || event.altKey || event.metaKey) return;
      // A key that starts the page is not the game's.
      event.preventDefault();
      if (audio) audio.resume();
      start();
      return;
    }
    if (!running) return;
    if (event.target === typing) {
      // What edits the text field comes as its input (below); other keys go on as keys.
      const editing = [...event.key].length === 1 || event.key === 'Backspace' || event.key === 'Delete';
      if (editing && !event.ctrlKey && !event.altKey && !event.metaKey) return;
      if (event.key === 'Enter' || event.key === 'Escape') clearTyping();
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.metaKey ? 8 : 0) | (event.getModifierState && event.getModifierState('AltGraph') ? 16 : 0);
    // Straight into the program's key buffer: ccall would wait for the sleeping program to finish. The
    // browser's own repeats are passed as such: the program repeats a held key at the PC's rate.
    const keyAt = Module._zelmor_page_key_text();
    Module.stringToUTF8(event.key, keyAt, 64);
    Module.stringToUTF8(event.code || event.key, keyAt + 64, 64);
    const taken = Module._zelmor_page_key(keyAt, keyAt + 64, modifiers, event.repeat ? 1 : 0);
    if (taken) {
      event.preventDefault();
      keyGiven(taken === 2);
    }
  });

  window.addEventListener('keyup', (event) => {
    if (!running) return;
    const keyAt = Module._zelmor_page_key_text();
    Module.stringToUTF8(event.code || event.key, keyAt + 64, 64);
    Module._zelmor_page_key_up(keyAt + 64);
  });
  // Another window in front takes the keyboard: no key of the page's is held any more.
  window.addEventListener('blur', () => { if (running) Module._zelmor_page_keys_up(); });

  // A key went into the program's keyboard: a program waiting for one wakes (whatever it waits for when
  // `anyway`: the key ended a pause).
  function keyGiven(anyway = false) {
    const sleep = pendingSleep;
    if (sleep && (sleep.wakeOnKey || anyway)) Promise.resolve().then(() => sleep.wake());
  }

  // One key value (as a key event names it) into the program, outside the key events.
  function giveKey(key) {
    if (!running) return;
    const keyAt = Module._zelmor_page_key_text();
    Module.stringToUTF8(key, keyAt, 64);
    if (Module._zelmor_page_type(keyAt)) keyGiven();
  }

  // ---- the touch screen: taps, swipes, the text field and the buttons ----

  // A touch that moves less than this (CSS pixels) is a tap, one that moves further a swipe.
  const SWIPE_PIXELS = 24;
  let touchSeen = false;
  let touchFrom = null;

  function touchLayout() {
    const touch = touchSeen || (window.matchMedia && matchMedia('(pointer: coarse)').matches);
    document.body.classList.toggle('touch', !!touch);
    if (!touch) return;
    // The picture as wide (upright) or as tall (sideways) as the screen allows, the bar in the rest.
    const sideways = stage.clientWidth > stage.clientHeight;
    view.style.width = sideways ? Math.floor(Math.min(stage.clientWidth - 170, stage.clientHeight * 4 / 3)) + 'px' : '';
    view.style.height = sideways ? ''
                                 : Math.floor(Math.min(stage.clientHeight - 200, stage.clientWidth * 3 / 4)) + 'px';
  }

  function noteTouch() {
    if (touchSeen) return;
    touchSeen = true;
    layout();
  }

  // A touch anywhere on the page but the fullscreen button: one that moves further than SWIPE_PIXELS is a
  // swipe, whose cursor key goes as soon as it is clearly one, not when the finger lifts (also one that
  // starts on a button: a thumb that slides off the row steers, it presses nothing); one that does not is
  // a tap, on a button that button's key, elsewhere the screen's.
  function swipeOf(from, touch) {
    const dx = touch.clientX - from.x, dy = touch.clientY - from.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PIXELS) return -1;
    return Math.abs(dy) >= Math.abs(dx) ? (dy < 0 ? 0 : 1) : (dx < 0 ? 2 : 3);
  }

  stage.addEventListener('touchstart', (event) => {
    noteTouch();
    if (event.target === fullscreenButton) return;  // its click
    event.preventDefault();  // no click after it, and the text field keeps the focus
    if (event.touches.length !== 1) {
      touchFrom = null;
      return;
    }
    const touch = event.touches[0];
    touchFrom = { x: touch.clientX, y: touch.clientY, button: event.target.closest('#keys button'), swiped: false };
  }, { passive: false });

  stage.addEventListener('touchmove', (event) => {
    const from = touchFrom;
    if (!from || from.swiped || event.touches.length !== 1) return;
    const direction = swipeOf(from, event.touches[0]);
    if (direction < 0) return;
    from.swiped = true;
    if (restart || !running) return;
    Module._zelmor_page_swipe(direction);
    keyGiven();
  }, { passive: true });

  stage.addEventListener('touchend', (event) => {
    const from = touchFrom;
    touchFrom = null;
    if (!from || event.changedTouches.length !== 1) return;
    event.preventDefault();
    if (from.swiped) return;
    const direction = swipeOf(from, event.changedTouches[0]);
    if (direction >= 0) {
      // Moved so fast that no move came before the lift.
      if (!restart && running) {
        Module._zelmor_page_swipe(direction);
        keyGiven();
      }
      return;
    }
    if (restart) {
      restart();
      return;
    }
    if (!running) return;
    if (from.button) {
      clearTyping();
      giveKey(from.button.dataset.key);
      return;
    }
    const meaning = Module._zelmor_page_tap();
    if (meaning === 1) keyGiven();
    // The phone's keyboard comes up for a field focused by the player's own tap (again, if it was put
    // away).
    if (meaning === 2) {
      typing.blur();
      typing.focus({ preventScroll: true });
      note.textContent = '';
    }
  }, { passive: false });

  stage.addEventListener('touchcancel', () => { touchFrom = null; });
  view.addEventListener('click', () => { if (restart) restart(); });
  note.addEventListener('click', () => { if (restart) restart(); });
  card.addEventListener('touchstart', noteTouch, { passive: true });
  card.addEventListener('touchend', (event) => {
    event.preventDefault();  // no click after it
    if (card.onclick) card.onclick();
  }, { passive: false });

  // What the phone's keyboard typed: the field holds the line as typed so far, and every change of it
  // reaches the program as the Backspaces and characters that make it (a word the keyboard corrects
  // included).
  let typed = '';
  function clearTyping() {
    typing.value = '';
    typed = '';
  }
  typing.addEventListener('input', () => {
    const now = typing.value;
    let same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same]) ++same;
    for (let i = typed.length; i > same; --i) giveKey('Backspace');
    for (const character of now.slice(same)) giveKey(character);
    typed = now;
  });

  // The buttons by mouse (a touch is the stage's, above).
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('click', (event) => {
      event.preventDefault();
      if (restart) {
        restart();
        return;
      }
      clearTyping();
      giveKey(button.dataset.key);
    });
  }

  document.addEventListener('visibilitychange', () => {
    if (!started) return;
    Module._zelmor_page_visibility(document.hidden ? 1 : 0);
    if (audio) {
      if (document.hidden) audio.suspend(); else if (page.sound.connected) audio.resume();
    }
    // (Nothing is stored here: the program hands a changed file to the storage at its next wait, before
    // the page can go, and a store begun as it goes would not finish.)
    if (!document.hidden) {
      // The program looks at the clock again: a sleep that waited for the tab ends.
      const sleep = pendingSleep;
      if (sleep) sleep.wake();
      requestFrame();
    }
  });
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  document.addEventListener('fullscreenchange', layout);
  fullscreenButton.addEventListener('click', (event) => {
    event.currentTarget.blur();
    page.toggleFullscreen();
  });

  // ---- the program ----

  window.Module = {
    page,
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      runtimeReady = true;
      page.timings.ready = performance.now();
      offerStart();
    },
  };

  // What the page's tests read: the state as a headless run's state.json, the graphics page
  // (framebuffer.bin) and the text screen (textbuffer.bin).
  window.zelmor = {
    page,
    started: () => started,
    running: () => running,
    state() {
      const state = JSON.parse(Module.UTF8ToString(Module._zelmor_page_state()));
      if (Module._zelmor_page_running()) {
        state.end = 'running';
        state.exitCode = null;
      }
      return state;
    },
    framebuffer() {
      const at = Module._zelmor_page_framebuffer();
      return Module.HEAPU8.slice(at, at + 640 * 350);
    },
    textbuffer() {
      const at = Module._zelmor_page_textbuffer();
      return Module.HEAPU8.slice(at, at + 4000);
    },
  };

  // Kept for playing offline (zelmor-offline.js); browsers allow it only on https and on this machine.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('zelmor-offline.js').catch((error) => console.warn('zelmor: ' + error));
  }

  layout();
})();
