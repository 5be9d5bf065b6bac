// What is wrong with the studio's layout as the page stands now: how far it scrolls sideways, and which parts that
// sit side by side overlap. One function expression, read as text by the Chromium tests (page.evaluate) and by the
// desktop tests (WebDriver), so both settings are judged by the same rule.
() => {
  const box = (element) => element.getBoundingClientRect();
  const shown = (element) => {
    const rect = box(element);
    return rect.width > 0 && rect.height > 0;
  };
  // Half a pixel of slack: neighbours that merely touch at a fractional edge do not overlap.
  const overlap = (a, b) =>
    a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  const parts = (scope, selectors) =>
    Object.entries(selectors).flatMap(([name, selector]) =>
      Array.from(scope.querySelectorAll(selector))
        .filter(shown)
        .map((element) => ({ name, rect: box(element) })),
    );
  // Groups of parts that must never cover one another, each looked at within its own scope.
  const groups = [
    [document, { brand: '.brand', privacy: '.top-privacy', language: '.language-control' }],
    [document, { title: '.hero h1', subtitle: '.hero p', art: '.hero-art' }],
    [document, { panelTitle: '.images-panel .panel-title', count: '.count' }],
    [document, { privacyNote: '.privacy-note', credit: '.ozric-brand' }],
    ...Array.from(document.querySelectorAll('.file-row'), (row) => [
      row,
      {
        thumbnail: '.thumbnail',
        name: '.file-name',
        detail: '.file-detail',
        result: '.file-result',
        badge: '.size-badge',
        download: '.download-button',
        remove: '.file-actions .icon-button:last-child',
      },
    ]),
  ];
  const overlapping = [];
  for (const [scope, selectors] of groups) {
    const found = parts(scope, selectors);
    for (let i = 0; i < found.length; i += 1) {
      for (let j = i + 1; j < found.length; j += 1) {
        const [a, b] = [found[i], found[j]];
        if (a.name !== b.name && overlap(a.rect, b.rect)) overlapping.push(`${a.name} and ${b.name}`);
      }
    }
  }
  const root = document.documentElement;
  // Text cut at its box's edge without an ellipsis: a part wider inside than it shows.
  const cut = Array.from(document.querySelectorAll('.ozric-brand, .privacy-note, .brand, .top-privacy, .size-badge'))
    .filter((element) => shown(element) && element.scrollWidth > element.clientWidth + 1)
    .map((element) => element.className);
  return { sideways: root.scrollWidth - root.clientWidth, overlapping, cut };
};
