// page_report.js: "기록 보기", the progress report of the rows this browser
// keeps, over the page.
//
//  [X] fetches the renderer and its chart library (report/ beside the game)
//      on first use, and renders the report the game reads from its own
//      sessions file
//  [X] print and back buttons; Escape leaves the report
//  [X] keeps the keys from the game while the report is open, and on its
//      button (Enter or Space would start a game)
// Requires: page.js before it.
// Adds: reportShown().

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId } = shared;

  // The renderer and its chart library are fetched on first use, one after the other.
  const REPORT_SCRIPTS = ['report/d3.min.js', 'report/plot.umd.min.js', 'report/report.js'];
  const REPORT_FAILED_TEXT = '기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.';
  const reportButton = byId('report-button');
  const reportView = byId('report-view');
  const reportRoot = byId('report-root');
  let reportFiles = null;

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.addEventListener('load', resolve);
      script.addEventListener('error', () => reject(new Error(src)));
      document.head.appendChild(script);
    });
  }

  function loadReportFiles() {
    if (!reportFiles) {
      const style = document.createElement('link');
      style.rel = 'stylesheet';
      style.href = 'report/report.css';
      document.head.appendChild(style);
      reportFiles = REPORT_SCRIPTS.reduce((chain, src) => chain.then(() => loadScript(src)), Promise.resolve());
      reportFiles.catch(() => { reportFiles = null; });
    }
    return reportFiles;
  }

  // The game reads its own sessions file and hands back the report's JSON text.
  function reportData() {
    const game = window.Module;
    if (!game || typeof game._tirrow_report_json !== 'function' || typeof game.UTF8ToString !== 'function') {
      throw new Error('the game is not running');
    }
    return JSON.parse(game.UTF8ToString(game._tirrow_report_json()));
  }

  async function openReport() {
    reportRoot.classList.remove('failed');
    reportRoot.replaceChildren();
    delete reportRoot.dataset.reportReady;
    reportView.hidden = false;
    document.body.classList.add('report-open');
    byId('report-back').focus();
    try {
      await loadReportFiles();
      if (reportView.hidden) return;
      window.TirrowReport.render(reportRoot, reportData());
    } catch (error) {
      reportRoot.classList.add('failed');
      reportRoot.textContent = REPORT_FAILED_TEXT;
    }
  }

  function closeReport() {
    if (reportView.hidden) return;
    reportView.hidden = true;
    document.body.classList.remove('report-open');
    reportRoot.replaceChildren();
    reportButton.focus();
  }

  reportButton.addEventListener('click', openReport);
  byId('report-back').addEventListener('click', closeReport);
  byId('report-print').addEventListener('click', () => window.print());

  // While the report is open, and on its button, keys are the page's own: the
  // game under it never sees them (Enter or Space would start a game), and
  // Escape leaves the report.
  for (const type of ['keydown', 'keyup', 'keypress']) {
    window.addEventListener(type, (event) => {
      if (reportView.hidden && event.target !== reportButton) return;
      event.stopImmediatePropagation();
      if (type === 'keydown' && event.key === 'Escape') closeReport();
    }, true);
  }

  Object.assign(shared, { reportShown: () => !reportView.hidden });
})();
