# `make run` and `make test` install what is missing, build what is out of date, then run.
SHELL := /bin/bash
STAMPS := build/stamps
NPX := npx --no-install

FRONTEND_SOURCES := $(shell find pipeline export ui web -type f -not -name '*.test.*' 2>/dev/null) \
	vite.config.ts tsconfig.json package-lock.json

.PHONY: deps run test test-typecheck test-unit test-browser test-services bench clean

deps: $(STAMPS)/debian $(STAMPS)/npm

$(STAMPS)/debian: scripts/debian-packages.txt scripts/install-debian-packages.sh
	bash scripts/install-debian-packages.sh
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json | $(STAMPS)/debian
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

dist/index.html: $(FRONTEND_SOURCES) $(STAMPS)/npm
	$(NPX) vite build

# Until the desktop shell exists the studio is served on loopback.
run: deps dist/index.html
	$(NPX) vite preview --host 127.0.0.1 --port 4173 --strictPort

test: deps dist/index.html test-typecheck test-unit test-browser test-services

test-typecheck: $(STAMPS)/npm
	$(NPX) tsc --noEmit -p .

test-unit: $(STAMPS)/npm
	$(NPX) vitest run --project unit

test-browser: $(STAMPS)/npm
	$(NPX) vitest run --project browser

# The shell's native services: permission check, writable files, path handling and writing (GoogleTest).
test-services: $(STAMPS)/debian
	cmake -S shell -B build/services-tests -DCMAKE_BUILD_TYPE=Debug
	cmake --build build/services-tests -j2
	ctest --test-dir build/services-tests --output-on-failure

bench: deps
	node scripts/run-ts.mjs bench/header-reader.ts
	node scripts/run-ts.mjs bench/zip-writer.ts

clean:
	rm -rf build dist
