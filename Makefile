# `make run` and `make test` install what is missing, build what is out of date, then run.
SHELL := /bin/bash
STAMPS := build/stamps
NPX := npx --no-install

FRONTEND_SOURCES := $(shell find pipeline export ui web -type f -not -name '*.test.*' 2>/dev/null) \
	vite.config.ts tsconfig.json package-lock.json

.PHONY: deps run test test-typecheck test-unit test-browser test-webp bench clean

deps: $(STAMPS)/debian $(STAMPS)/npm

$(STAMPS)/debian: scripts/debian-packages.txt scripts/install-debian-packages.sh
	bash scripts/install-debian-packages.sh
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json | $(STAMPS)/debian
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

dist/index.html: $(FRONTEND_SOURCES) $(STAMPS)/npm
	$(NPX) vite build

# The WebP encoder module: libwebp from Debian's source package, built with Debian's Emscripten, plain and SIMD.
WEBP_MODULE := build/webp/webp_enc.js build/webp/webp_enc.wasm build/webp/webp_enc_simd.js build/webp/webp_enc_simd.wasm

$(STAMPS)/libwebp-source: scripts/fetch-libwebp-source.sh | $(STAMPS)/debian
	bash scripts/fetch-libwebp-source.sh build/libwebp
	@mkdir -p $(STAMPS) && touch $@

build/webp/webp_enc.js build/webp/webp_enc.wasm &: $(STAMPS)/libwebp-source pipeline/webp/encode.cpp scripts/build-webp-module.sh
	bash scripts/build-webp-module.sh build/libwebp/tree plain build/webp

build/webp/webp_enc_simd.js build/webp/webp_enc_simd.wasm &: $(STAMPS)/libwebp-source pipeline/webp/encode.cpp scripts/build-webp-module.sh
	bash scripts/build-webp-module.sh build/libwebp/tree simd build/webp

# The worker bundles the module files as assets, and the tests load them from build/webp.
dist/index.html test-browser test-webp bench: $(WEBP_MODULE)

# Until the desktop shell exists the studio is served on loopback.
run: deps dist/index.html
	$(NPX) vite preview --host 127.0.0.1 --port 4173 --strictPort

test: deps dist/index.html test-typecheck test-unit test-browser test-webp

test-typecheck: $(STAMPS)/npm
	$(NPX) tsc --noEmit -p .

test-unit: $(STAMPS)/npm
	$(NPX) vitest run --project unit

test-browser: $(STAMPS)/npm
	$(NPX) vitest run --project browser

test-webp: $(STAMPS)/npm
	$(NPX) vitest run --project webp

bench: deps
	node scripts/run-ts.mjs bench/header-reader.ts
	node scripts/run-ts.mjs bench/zip-writer.ts
	node scripts/run-ts.mjs bench/webp-encode.ts

clean:
	rm -rf build dist
