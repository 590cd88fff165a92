// A game shared as a link. The program records every game played in the page as `--record` does
// (docs/replay.md); at the end-of-game menu and on the farewell the bar offers "share this game", a link
// to this page whose fragment (never sent to a server) holds the recording:
//
//   PAGE#replay=1.DATA   1: the recording format's version; DATA: URL-safe base64 without padding of the
//                        recording's text compressed by raw deflate, then the CRC-32 of those compressed
//                        bytes, most significant byte first
//
// as the native program's `zelmor --share` makes them (src/platform/host/replay_link.h), so either one
// replays the other's links, the same recording byte for byte. Opened, such a link replays its game with a
// bar that says whose game it is, its score and level, and lets the viewer pause it, watch it at double
// speed, or play a game of their own. A damaged link, or one of a newer version, is refused with a line
// that says why, before anything runs.
'use strict';

(function () {
  const page = Module.page;
  const FRAGMENT = 'replay=';
  const VERSION = 1;
  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  // A recording longer than this is not a recording of this game (as the native program's limit).
  const MAX_RECORDING = 256 << 20;

  const shareButton = document.getElementById('share');
  const linkField = document.getElementById('link');
  const note = document.getElementById('note');
  const watching = document.getElementById('watching');
  const whose = document.getElementById('whose');
  const pauseButton = document.getElementById('pause');
  const fasterButton = document.getElementById('faster');
  const ownButton = document.getElementById('own');

  // ---- the link ----

  let crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  function base64(bytes) {
    let out = '';
    let i = 0;
    for (; i + 3 <= bytes.length; i += 3) {
      const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      out += ALPHABET[v >> 18] + ALPHABET[(v >> 12) & 63] + ALPHABET[(v >> 6) & 63] + ALPHABET[v & 63];
    }
    const left = bytes.length - i;
    if (left > 0) {
      const v = (bytes[i] << 16) | (left === 2 ? bytes[i + 1] << 8 : 0);
      out += ALPHABET[v >> 18] + ALPHABET[(v >> 12) & 63] + (left === 2 ? ALPHABET[(v >> 6) & 63] : '');
    }
    return out;
  }

  // The one way of writing its bytes, or an error that says what is wrong.
  function fromBase64(text) {
    const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
    let bits = 0, held = 0, at = 0;
    for (const c of text) {
      const v = ALPHABET.indexOf(c);
      if (v < 0) {
        throw new Error(c >= ' ' && c <= '~' ? '"' + c + '" is no character of a link\'s data'
                                             : 'it holds a character that is no part of a link\'s data');
      }
      bits = ((bits << 6) | v) & 0xFFFFFF;
      held += 6;
      if (held >= 8) {
        held -= 8;
        bytes[at++] = (bits >> held) & 0xFF;
      }
    }
    if (held >= 6 || (bits & ((1 << held) - 1)) !== 0) throw new Error('its end is cut off or a character changed');
    return bytes.subarray(0, at);
  }

  async function streamed(bytes, transform) {
    const reader = new Blob([bytes]).stream().pipeThrough(transform).getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > MAX_RECORDING) {
        reader.cancel();
        throw new Error('too long');
      }
      chunks.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }

  async function linkOf(recording) {
    const compressed = await streamed(new TextEncoder().encode(recording), new CompressionStream('deflate-raw'));
    const data = new Uint8Array(compressed.length + 4);
    data.set(compressed);
    new DataView(data.buffer).setUint32(compressed.length, crc32(compressed));
    return location.origin + location.pathname + '#' + FRAGMENT + VERSION + '.' + base64(data);
  }

  function refused(why) {
    const error = new Error(why);
    error.refused = true;
    return error;
  }

  // The recording a link's fragment holds; a refusal that says why the link cannot be played.
  async function recordingOf(fragment) {
    const match = /^replay=([0-9]{1,9})\.(.*)$/s.exec(fragment);
    if (!match) throw refused('not a link to a ZELMOR game: its part after # must be replay=VERSION.DATA');
    const version = Number(match[1]);
    if (version !== VERSION) {
      throw refused('the link holds a game recorded in format version ' + version +
                    (version > VERSION ? ', by a newer ZELMOR' : '') + '; this page plays version ' + VERSION);
    }
    let why;
    try {
      const data = fromBase64(match[2]);
      if (data.length <= 4) throw new Error('its end is cut off');
      const compressed = data.subarray(0, data.length - 4);
      if (new DataView(data.buffer, data.byteOffset).getUint32(compressed.length) !== crc32(compressed)) {
        throw new Error('its check does not match (a character changed, or its end is cut off)');
      }
      try {
        const text = await streamed(compressed, new DecompressionStream('deflate-raw'));
        return new TextDecoder('utf-8', { fatal: true }).decode(text);
      } catch (error) {
        throw new Error('its data does not unpack');
      }
    } catch (error) {
      why = error.message;
    }
    throw refused('the link is damaged: ' + why);
  }

  // ---- sharing the game played here ----

  const gameOver = () => Module._zelmor_page_game_over() === 1;

  function offerShare() {
    const offered = page.replay === null && gameOver();
    if (shareButton.hidden === !offered) return;
    shareButton.hidden = !offered;
    if (!offered) {
      linkField.hidden = true;
      page.link = null;
    }
  }

  shareButton.addEventListener('click', (event) => {
    event.currentTarget.blur();
    const recording = Module.UTF8ToString(Module._zelmor_page_recording());
    linkOf(recording).then((link) => {
      page.link = link;
      page.linkRecording = recording;
      linkField.value = link;
      linkField.hidden = false;
      const copied = navigator.clipboard && window.isSecureContext ? navigator.clipboard.writeText(link)
                                                                   : Promise.reject();
      copied.then(() => { shareButton.textContent = 'link copied'; }, () => {});
      if (navigator.share && window.matchMedia && matchMedia('(pointer: coarse)').matches) {
        navigator.share({ title: 'ZELMOR', url: link }).catch(() => {});
      }
    }, (error) => console.warn('zelmor: the link could not be made: ' + error));
  });
  shareButton.addEventListener('touchend', (event) => {
    event.preventDefault();  // no click after it
    shareButton.click();
  }, { passive: false });
  // In the link's field Ctrl and its keys are the browser's (Ctrl+C copies, not a Ctrl-Break); the other
  // keys go on to the game.
  linkField.addEventListener('focus', () => linkField.select());
  linkField.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey) event.stopPropagation();
  });

  // The program tells the page of its sleeps and its end: the moments to look whether a game has ended
  // (once the program has gone to sleep: nothing calls into it from inside its call of the page).
  const sleep = page.sleep;
  page.sleep = function (...args) {
    sleep.apply(this, args);
    Promise.resolve().then(offerShare);
  };
  const ended = page.ended;
  page.ended = function (...args) {
    ended.apply(this, args);
    Promise.resolve().then(offerShare);
    // The replay is over: what is left to do is a game of one's own.
    pauseButton.hidden = fasterButton.hidden = true;
  };

  // ---- watching a shared game ----

  const watch = { paused: false, pace: 1, shownAt: 0 };

  function playOwnGame() {
    page.whenStored().then(() => location.replace(location.pathname));
  }

  function watched() {
    Module._zelmor_page_watch(watch.paused ? 1 : 0, watch.pace);
    page.wakeUp();
    pauseButton.textContent = watch.paused ? 'go on' : 'pause';
    fasterButton.textContent = watch.pace === 1 ? 'double speed' : 'own speed';
    page.watching = { paused: watch.paused, pace: watch.pace };
  }

  // Whose game, its score and level, as the replay has got so far (looked at a few times a second).
  function showWhose() {
    const now = performance.now();
    if (now - watch.shownAt < 250) return;
    watch.shownAt = now;
    const game = window.zelmor.state().game;
    const player = (game.PlayerName || '').trim();  // a name of blanks is no name
    const name = player ? player + "'s game" : 'A shared game';
    whose.textContent = name + ' \u00b7 score ' + game.Score + ' \u00b7 level ' + game.level;
  }

  function openLink(fragment) {
    const opened = recordingOf(fragment);
    const ready = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = function () {
      opened.then((text) => {
        page.replay = text;
        page.shared = true;
        watching.hidden = false;
        note.textContent = '';
        const replaySleep = page.sleep;
        page.sleep = function (...args) {
          replaySleep.apply(this, args);
          Promise.resolve().then(showWhose);
        };
        ready.call(this);
      }, (error) => {
        // Nothing runs: the viewer's own table and game stay as they were.
        const why = error.refused ? error.message : 'it cannot be opened: ' + error;
        page.refused = why;
        console.warn('zelmor: ' + why);
        const card = document.getElementById('card');
        document.getElementById('message').textContent =
            'This link cannot be played: ' + why + '. Tap or click to play a game of your own.';
        card.hidden = false;
        card.onclick = playOwnGame;
      });
    };
  }

  pauseButton.addEventListener('click', (event) => {
    event.currentTarget.blur();
    watch.paused = !watch.paused;
    watched();
  });
  fasterButton.addEventListener('click', (event) => {
    event.currentTarget.blur();
    watch.pace = watch.pace === 1 ? 2 : 1;
    watched();
  });
  ownButton.addEventListener('click', playOwnGame);
  for (const button of [pauseButton, fasterButton, ownButton]) {
    button.addEventListener('touchend', (event) => {
      event.preventDefault();
      button.click();
    }, { passive: false });
  }

  // For the page's tests: the recording so far, and the codec itself.
  window.zelmorShare = {
    recording: () => Module.UTF8ToString(Module._zelmor_page_recording()),
    linkOf,
    recordingOf,
  };

  const hash = location.hash.slice(1);
  if (hash.startsWith(FRAGMENT)) openLink(hash);
  // A link pasted over this page's address changes only its fragment: the page opens it anew.
  window.addEventListener('hashchange', () => {
    if (location.hash.slice(1).startsWith(FRAGMENT)) page.whenStored().then(() => location.reload());
  });
})();
