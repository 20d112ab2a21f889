// The page for phones: reads the state from the events socket, moves the sliders when anything changes
// the processor, and writes the user's moves through the API (one request in flight per slider, the
// latest value after it). The token, when the server needs one, comes in the address after '#token='
// and is kept in this browser.
'use strict';

const TEXTS = {
  en: {
    music: 'Music volume', mic: 'Microphone volume', effect: 'Effect volume', echo: 'Echo level',
    mute: 'Mute', unmute: 'Unmute', presets: 'Presets', lang: '中文',
    load: 'Load preset {p}?', locked: 'The panel is locked.',
    link: { online: 'Online', offline: 'Off line', searching: 'Searching...', linking: 'Linking...',
            loading: 'Loading...', saving: 'Saving...', uploading: 'Download...', reconnecting: 'Reconnecting...',
            none: 'Not connected', server: 'No connection to Sonexa' },
  },
  zh: {
    music: '音乐音量', mic: '话筒音量', effect: '效果音量', echo: '回声音量',
    mute: '静音', unmute: '取消静音', presets: '设备模式', lang: 'English',
    load: '模式切换为{p}?', locked: '面板已锁定。',
    link: { online: '设备已连接', offline: '设备未连接', searching: '设备搜索...', linking: '连接中...',
            loading: '加载中...', saving: '保存中...', uploading: '下载数据...', reconnecting: '设备搜索...',
            none: '设备未连接', server: '无法连接 Sonexa' },
  },
};
const VOLUMES = ['music', 'mic', 'effect', 'echo'];

const state = {
  lang: (navigator.language || '').toLowerCase().startsWith('zh') ? 'zh' : 'en',
  link: 'none', online: false, locked: false, muted: false, socketOpen: false,
  volumeIds: {},   // volume name -> parameter id
  presets: [],
};
state.lang = localStorage.getItem('sonexa.lang') || state.lang;

function token() {
  const m = location.hash.match(/token=([0-9a-f]{32})/);
  if (m) {
    localStorage.setItem('sonexa.token', m[1]);
    history.replaceState(null, '', location.pathname);
  }
  return localStorage.getItem('sonexa.token') || '';
}
const TOKEN = token();

function t(key) { return TEXTS[state.lang][key]; }

function api(method, path, body) {
  const headers = {};
  if (TOKEN) headers.Authorization = 'Bearer ' + TOKEN;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  return fetch('/api/v1' + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) })
    .then(async (r) => {
      const data = await r.json().catch(() => ({}));
      if (!r.ok) throw new Error(data.error || r.status);
      return data;
    });
}

function showMessage(text) {
  const el = document.getElementById('message');
  el.textContent = text || '';
  el.hidden = !text;
}

function render() {
  document.documentElement.lang = state.lang === 'zh' ? 'zh-CN' : 'en';
  document.querySelectorAll('[data-text]').forEach((el) => {
    if (el.id !== 'mute') el.textContent = t(el.dataset.text);
  });
  document.getElementById('lang').textContent = t('lang');
  const link = document.getElementById('link');
  const linkState = state.socketOpen ? state.link : 'server';
  link.textContent = TEXTS[state.lang].link[linkState] || linkState;
  link.dataset.state = linkState;
  link.className = 'link ' + (state.online && state.socketOpen ? 'online' : 'offline');
  const writable = state.online && state.socketOpen && !state.locked;
  VOLUMES.forEach((v) => { document.getElementById(v).disabled = !writable; });
  const mute = document.getElementById('mute');
  mute.disabled = !writable;
  mute.textContent = state.muted ? t('unmute') : t('mute');
  mute.classList.toggle('on', state.muted);
  mute.setAttribute('aria-pressed', String(state.muted));
  const presets = document.getElementById('presets');
  presets.replaceChildren(...state.presets.map((p) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = p.label + (p.name ? ' ' + p.name : '');
    b.className = p.current ? 'current' : '';
    b.disabled = !writable;
    b.dataset.preset = p.label;
    b.addEventListener('click', () => loadPreset(p));
    return b;
  }));
  if (state.locked) showMessage(t('locked'));
}

// Slider writes: one request in flight per slider; the newest value follows when it returns.
const sliders = {};
VOLUMES.forEach((name) => {
  const input = document.getElementById(name);
  const s = sliders[name] = { input, busy: false, next: null, touched: false, held: null };
  const send = (value) => {
    if (s.busy) { s.next = value; return; }
    s.busy = true;
    api('PUT', '/volumes/' + name, { raw: value })
      .then((v) => { showMessage(''); state.muted = v.muted; })
      .catch((e) => showMessage(e.message))
      .finally(() => {
        s.busy = false;
        if (s.next !== null) { const n = s.next; s.next = null; send(n); return; }
        releaseSlider(s);
      });
  };
  input.addEventListener('input', () => {
    document.getElementById(name + '-value').textContent = input.value;
    send(Number(input.value));
  });
  input.addEventListener('pointerdown', () => { s.touched = true; });
  input.addEventListener('pointerup', () => { s.touched = false; releaseSlider(s); });
  input.addEventListener('change', () => { s.touched = false; releaseSlider(s); });
});

// A value that came while the slider was held takes its place once the slider is free again.
function releaseSlider(s) {
  if (s.touched || s.busy || s.held === null) return;
  s.input.value = s.held;
  s.held = null;
}

function showVolume(name, raw, text) {
  const s = sliders[name];
  if (!s) return;
  // The slider under the user's finger, or with a write of its own on the way, is not pulled away from
  // it; the processor's latest value is kept for when it is free (a change from elsewhere is not lost).
  if (s.touched || s.busy) {
    s.held = raw;
  } else {
    s.held = null;
    s.input.value = raw;
  }
  document.getElementById(name + '-value').textContent = text !== undefined ? text : raw;
}

function applyState(msg) {
  document.getElementById('model').textContent = msg.device.model;
  state.link = msg.device.link;
  state.online = msg.device.online;
  state.locked = msg.device.locked;
  state.presets = msg.presets;
  state.muted = msg.volumes.muted;
  VOLUMES.forEach((name) => {
    const v = msg.volumes[name];
    if (!v) return;
    state.volumeIds[name] = v.id;
    showVolume(name, v.raw, v.text);
  });
  render();
}

function applyChange(msg) {
  for (const name of VOLUMES) {
    if (state.volumeIds[name] === msg.id) showVolume(name, msg.after, msg.text);
  }
  if (/mute/i.test(msg.id)) {
    api('GET', '/volumes').then((v) => { state.muted = v.muted; render(); }).catch(() => {});
  }
}

function loadPreset(p) {
  const question = t('load').replace('{p}', p.label + '-' + p.name);
  if (!confirm(question)) return;
  api('POST', '/presets/' + encodeURIComponent(p.label) + '/load').catch((e) => showMessage(e.message));
}

document.getElementById('mute').addEventListener('click', () => {
  api('POST', '/mute', { muted: !state.muted })
    .then((r) => { state.muted = r.muted; render(); })
    .catch((e) => showMessage(e.message));
});
document.getElementById('lang').addEventListener('click', () => {
  state.lang = state.lang === 'zh' ? 'en' : 'zh';
  localStorage.setItem('sonexa.lang', state.lang);
  render();
});

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const query = TOKEN ? '?token=' + TOKEN : '';
  const socket = new WebSocket(scheme + location.host + '/api/v1/events' + query);
  socket.onopen = () => { state.socketOpen = true; render(); };
  socket.onmessage = (event) => {
    const msg = JSON.parse(event.data);
    if (msg.type === 'state') applyState(msg);
    else if (msg.type === 'change') applyChange(msg);
    else if (msg.type === 'link') {
      state.link = msg.link; state.online = msg.online; state.locked = msg.locked;
      if (!msg.locked) showMessage('');
      render();
    }
  };
  socket.onclose = () => {
    state.socketOpen = false;
    render();
    setTimeout(connect, 2000);
  };
}

render();
connect();
