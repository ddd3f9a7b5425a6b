// page_report.js: "기록 보기", the progress report of the rows this browser
// keeps, over the page.
//
//  [X] fetches the renderer and its chart library (report/ beside the game)
//      on first use, and renders the report the game reads from its own
//      sessions file
//  [X] print and back buttons; Escape leaves the report
//  [X] a period: the last four weeks, the last three months, everything, or
//      two dates of the reader's own; a pair that cannot be a period is said
//      in one line and the report shown stays
//  [X] keeps the keys from the game while the report is open, and on its
//      button (Enter or Space would start a game)
// Requires: page.js before it.
// Adds: reportShown(), reportPeriodDates(kind, today).

(function () {
  'use strict';

  const shared = window.__tirrowPage;
  const { byId } = shared;

  // The renderer and its chart library are fetched on first use, one after the other.
  // The renderer's parts before report.js, which draws, as the program's own page holds them.
  const REPORT_SCRIPTS = ['d3.min.js', 'plot.umd.min.js', 'report_common.js', 'report_charts.js',
    'report_calendar.js', 'report_first_last.js', 'report_tables.js', 'report.js'].map((name) => `report/${name}`);
  const REPORT_FAILED_TEXT = '기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.';
  const reportButton = byId('report-button');
  const reportView = byId('report-view');
  const reportRoot = byId('report-root');
  const periodButtons = [...document.querySelectorAll('#report-period [data-period]')];
  const datesForm = byId('report-dates');
  const fromInput = byId('report-from');
  const toInput = byId('report-to');
  const periodProblem = byId('report-period-problem');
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

  // ---- The period ----

  const PERIOD_ORDER_TEXT = '처음 날이 마지막 날보다 뒤에 있습니다. 날짜를 다시 골라 주세요.';
  const PERIOD_EMPTY_TEXT = '처음 날이나 마지막 날을 골라 주세요.';
  const PERIOD_UNFINISHED_TEXT = '날짜를 끝까지 골라 주세요.';

  const two = (n) => String(n).padStart(2, '0');
  const isoDate = (d) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;

  // The dates the game takes for a choice ('' leaves an end open; null is the
  // whole record), counted in the browser's local time from `today`.
  function periodDates(kind, today) {
    const y = today.getFullYear();
    const m = today.getMonth();
    const d = today.getDate();
    if (kind === 'weeks') return { from: isoDate(new Date(y, m, d - 27)), to: isoDate(today) };
    if (kind === 'months') {
      // The same day three months back; a shorter month gives its last day
      // (31 May goes back to the end of February, not into March).
      const monthDays = new Date(y, m - 2, 0).getDate();
      return { from: isoDate(new Date(y, m - 3, Math.min(d, monthDays))), to: isoDate(today) };
    }
    return null;
  }

  // The period the report shows: a choice, and for 'dates' the two dates.
  let shown = { kind: 'all', dates: null };

  function markChoice(kind) {
    for (const button of periodButtons) button.setAttribute('aria-pressed', String(button.dataset.period === kind));
    datesForm.hidden = kind !== 'dates';
  }

  function sayPeriodProblem(text) {
    periodProblem.textContent = text;
    const wrong = text ? 'true' : 'false';
    fromInput.setAttribute('aria-invalid', wrong);
    toInput.setAttribute('aria-invalid', wrong);
  }

  // The game reads its own sessions file and hands back the report's JSON
  // text; an empty text for a period it refuses.
  function reportText(dates) {
    const game = window.Module;
    if (!game || typeof game._tirrow_report_json !== 'function' || typeof game.UTF8ToString !== 'function') {
      throw new Error('the game is not running');
    }
    if (!dates) return game.UTF8ToString(game._tirrow_report_json());
    return game.ccall('tirrow_report_json_for', 'string', ['string', 'string'], [dates.from, dates.to]);
  }

  // Draws the report of `period` over whatever is shown; a period the game
  // refuses leaves the shown report as it is.
  async function drawReport(period) {
    reportRoot.classList.remove('failed');
    try {
      await loadReportFiles();
      if (reportView.hidden) return;
      const dates = period.kind === 'dates' ? period.dates : periodDates(period.kind, new Date());
      const text = reportText(dates);
      if (!text) {
        sayPeriodProblem(PERIOD_ORDER_TEXT);
        return;
      }
      shown = period;
      window.TirrowReport.render(reportRoot, JSON.parse(text));
    } catch (error) {
      reportRoot.classList.add('failed');
      reportRoot.textContent = REPORT_FAILED_TEXT;
    }
  }

  function choosePeriod(kind) {
    sayPeriodProblem('');
    markChoice(kind);
    if (kind !== 'dates') {
      drawReport({ kind, dates: null });
      return;
    }
    // The dates start as the period shown, to be moved from there.
    const dates = shown.dates || periodDates(shown.kind, new Date());
    if (dates && !fromInput.value && !toInput.value) {
      fromInput.value = dates.from;
      toInput.value = dates.to;
    }
    fromInput.focus();
  }

  function showChosenDates(event) {
    event.preventDefault();
    const from = fromInput.value;
    const to = toInput.value;
    // A date typed in part reads as no date at all: say so rather than
    // leave that end open.
    if (fromInput.validity.badInput || toInput.validity.badInput) {
      sayPeriodProblem(PERIOD_UNFINISHED_TEXT);
    } else if (!from && !to) {
      sayPeriodProblem(PERIOD_EMPTY_TEXT);
    } else if (from && to && from > to) {
      sayPeriodProblem(PERIOD_ORDER_TEXT);
    } else {
      sayPeriodProblem('');
      drawReport({ kind: 'dates', dates: { from, to } });
    }
  }

  // ---- Opening and leaving ----

  function openReport() {
    reportRoot.replaceChildren();
    delete reportRoot.dataset.reportReady;
    sayPeriodProblem('');
    markChoice(shown.kind);
    reportView.hidden = false;
    document.body.classList.add('report-open');
    byId('report-back').focus();
    return drawReport(shown);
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
  for (const button of periodButtons) button.addEventListener('click', () => choosePeriod(button.dataset.period));
  datesForm.addEventListener('submit', showChosenDates);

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

  Object.assign(shared, { reportShown: () => !reportView.hidden, reportPeriodDates: periodDates });
})();
