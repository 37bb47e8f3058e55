// The test page's own client of the bridge: invoke, events and the title bar. Answers and
// event payloads arrive as JSON text.
(function () {
  const ipc = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
  function invoke(cmd, args) {
    return ipc.postMessage({ cmd: cmd, args: args || {} }).then(function (text) { return JSON.parse(text); });
  }
  window.testPage = { invoke: invoke, events: [] };

  // Set by a test before it kills the web process: the page, loaded again, proves that it
  // reaches the program by storing the probe and how often it was loaded since as a setting.
  const probe = window.localStorage.getItem('kestrune-e2e-reload-probe');
  if (probe) {
    const loads = Number(window.localStorage.getItem('kestrune-e2e-reload-loads') || '0') + 1;
    window.localStorage.setItem('kestrune-e2e-reload-loads', String(loads));
    invoke('put_config', { key: 'e2e.reloadProbe', value: probe + ' ' + loads });
  }

  window.__KESTRUNE__.dispatch = function (name, text) {
    const payload = JSON.parse(text);
    window.testPage.events.push({ name: name, payload: payload });
    document.getElementById('last-event').textContent = name + ' ' + JSON.stringify(payload);
  };

  document.getElementById('titlebar').addEventListener('mousedown', function (e) {
    if (e.button !== 0 || e.target.tagName === 'BUTTON') return;
    invoke(e.detail === 2 ? 'plugin:window|toggle_maximize' : 'plugin:window|start_dragging');
  });
  document.getElementById('minimize').onclick = function () { invoke('plugin:window|minimize'); };
  document.getElementById('maximize').onclick = function () { invoke('plugin:window|toggle_maximize'); };
  document.getElementById('close').onclick = function () { invoke('plugin:window|close'); };
  document.getElementById('version').onclick = function () {
    invoke('plugin:app|version').then(
      function (v) { document.getElementById('result').textContent = 'version ' + v; },
      function (e) { document.getElementById('result').textContent = 'error ' + e.message; });
  };
})();
