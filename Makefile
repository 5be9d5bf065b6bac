# `make run` and `make test` install what is missing, build what is out of date, then run.
SHELL := /bin/bash
STAMPS := build/stamps
NPX := npx --no-install

FRONTEND_SOURCES := $(shell find pipeline export ui web -type f -not -name '*.test.*' 2>/dev/null) \
	vite.config.ts tsconfig.json package-lock.json

.PHONY: deps run test test-typecheck test-unit test-browser bench clean desktop-shell test-shell test-desktop

deps: $(STAMPS)/debian $(STAMPS)/npm

$(STAMPS)/debian: scripts/debian-packages.txt scripts/install-debian-packages.sh
	bash scripts/install-debian-packages.sh
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json | $(STAMPS)/debian
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

dist/index.html: $(FRONTEND_SOURCES) $(STAMPS)/npm
	$(NPX) vite build

build/shell/CMakeCache.txt: | $(STAMPS)/debian
	cmake -S shell -B build/shell -DCMAKE_BUILD_TYPE=Release

# build/tessmora and build/tessmora-webdriver. They embed dist/, so they follow every front-end build; CMake
# itself notices which files changed and does nothing when none did.
desktop-shell: build/shell/CMakeCache.txt dist/index.html
	cmake --build build/shell -j2

run: deps desktop-shell
	./build/tessmora

test: deps dist/index.html test-typecheck test-unit test-browser test-shell test-desktop

test-typecheck: $(STAMPS)/npm
	$(NPX) tsc --noEmit -p .

test-unit: $(STAMPS)/npm
	$(NPX) vitest run --project unit

test-browser: $(STAMPS)/npm
	$(NPX) vitest run --project browser

test-shell: desktop-shell
	ctest --test-dir build/shell --output-on-failure

test-desktop: desktop-shell
	/usr/bin/python3 -m unittest discover -s e2e/desktop -p 'test_*.py'

bench: deps desktop-shell
	node scripts/run-ts.mjs bench/header-reader.ts
	node scripts/run-ts.mjs bench/zip-writer.ts
	/usr/bin/python3 bench/shell-launch.py

clean:
	rm -rf build dist
