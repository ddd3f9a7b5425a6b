// summary.js: the figures of one or more Lighthouse reports (JSON), one line
// per run, then the median of each figure as one JSON object on the last line.
'use strict';

const fs = require('node:fs');

const FIGURES = {
  performance: (r) => Math.round(r.categories.performance.score * 100),
  accessibility: (r) => Math.round(r.categories.accessibility.score * 100),
  bestPractices: (r) => Math.round(r.categories['best-practices'].score * 100),
  seo: (r) => Math.round(r.categories.seo.score * 100),
  fcpMs: (r) => Math.round(r.audits['first-contentful-paint'].numericValue),
  lcpMs: (r) => Math.round(r.audits['largest-contentful-paint'].numericValue),
  tbtMs: (r) => Math.round(r.audits['total-blocking-time'].numericValue),
  clsMilli: (r) => Math.round(r.audits['cumulative-layout-shift'].numericValue * 1000),
  speedIndexMs: (r) => Math.round(r.audits['speed-index'].numericValue),
  interactiveMs: (r) => Math.round(r.audits.interactive.numericValue),
  kib: (r) => Math.round(r.audits['total-byte-weight'].numericValue / 1024),
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const runs = process.argv.slice(2).map((file) => {
  const report = JSON.parse(fs.readFileSync(file, 'utf8'));
  const figures = Object.fromEntries(Object.entries(FIGURES).map(([name, read]) => [name, read(report)]));
  const failed = ['accessibility', 'best-practices', 'seo'].flatMap((category) =>
    report.categories[category].auditRefs
      .filter((ref) => ref.weight > 0 && report.audits[ref.id].score !== null && report.audits[ref.id].score < 1)
      .map((ref) => ref.id));
  console.log(Object.entries(figures).map(([name, value]) => `${name} ${value}`).join(', ') +
    (failed.length ? `; not passed: ${failed.join(', ')}` : ''));
  return figures;
});

const summary = Object.fromEntries(Object.keys(FIGURES).map((name) => [name, median(runs.map((r) => r[name]))]));
console.log(JSON.stringify(summary));
