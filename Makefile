# `make run` and `make test` install what is missing, build what is out of date, then run.
SHELL := /bin/bash
STAMPS := build/stamps
NPX := npx --no-install

FRONTEND_SOURCES := $(shell find shell-bridge pipeline export ui web -type f -not -name '*.test.*' 2>/dev/null) \
	vite.config.ts tsconfig.json package-lock.json

.PHONY: deps run serve dev package test test-typecheck test-unit test-browser test-wasm test-package bench clean \
	desktop-shell desktop-test-shell test-shell-logic test-shell test-desktop mutation stress \
	test-fuzz fuzz test-asan asan-shell ordinary-user check

deps: $(STAMPS)/debian $(STAMPS)/npm ordinary-user

# The program refuses to run as root: run by root, `make run` and the desktop tests start it as this ordinary user.
ordinary-user: | $(STAMPS)/debian
	@if [ "$$(id -u)" = 0 ]; then bash scripts/ordinary-user.sh >/dev/null; fi

$(STAMPS)/debian: scripts/debian-packages.txt scripts/install-debian-packages.sh
	bash scripts/install-debian-packages.sh
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json | $(STAMPS)/debian
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

# The interface's WebAssembly modules, each in a plain and a SIMD build with Debian's Emscripten: the WebP encoder
# on libwebp, and the pixel tools (the downscaling filter and the PNG optimiser) on zlib and libdeflate. The
# libraries come from their Debian source packages.
$(STAMPS)/source-%: scripts/fetch-debian-source.sh | $(STAMPS)/debian
	bash scripts/fetch-debian-source.sh $* build/$*
	@mkdir -p $(STAMPS) && touch $@

WEBP_MODULE := build/webp/webp_enc.js build/webp/webp_enc.wasm build/webp/webp_enc_simd.js build/webp/webp_enc_simd.wasm
PIXELS_MODULE := build/pixels/pixels.js build/pixels/pixels.wasm build/pixels/pixels_simd.js build/pixels/pixels_simd.wasm
WASM_MODULES := $(WEBP_MODULE) $(PIXELS_MODULE)

build/webp/webp_enc.js build/webp/webp_enc.wasm &: $(STAMPS)/source-libwebp pipeline/webp/encode.cpp scripts/build-wasm-module.sh
	bash scripts/build-wasm-module.sh webp plain build/webp

build/webp/webp_enc_simd.js build/webp/webp_enc_simd.wasm &: $(STAMPS)/source-libwebp pipeline/webp/encode.cpp scripts/build-wasm-module.sh
	bash scripts/build-wasm-module.sh webp simd build/webp

PIXELS_SOURCES := $(wildcard pipeline/pixels/*.cpp pipeline/pixels/*.h) $(STAMPS)/source-zlib $(STAMPS)/source-libdeflate \
	scripts/build-wasm-module.sh

build/pixels/pixels.js build/pixels/pixels.wasm &: $(PIXELS_SOURCES)
	bash scripts/build-wasm-module.sh pixels plain build/pixels

build/pixels/pixels_simd.js build/pixels/pixels_simd.wasm &: $(PIXELS_SOURCES)
	bash scripts/build-wasm-module.sh pixels simd build/pixels

# The workers bundle the modules' files as assets.
dist/index.html: $(FRONTEND_SOURCES) $(WASM_MODULES) $(STAMPS)/npm
	$(NPX) vite build

# The scripts the shell places into its pages at document start, built from shell-bridge/ as classic scripts; the
# shell embeds them as it embeds dist/.
PAGE_SCRIPTS := build/page-scripts/start-script.js build/page-scripts/drag-events.js
$(PAGE_SCRIPTS) &: $(shell find shell-bridge -type f -not -name '*.test.*') scripts/build-page-scripts.ts $(STAMPS)/npm
	node scripts/run-ts.mjs scripts/build-page-scripts.ts build/page-scripts

# The shell's build trees are the presets of shell/CMakePresets.json, which CMake reads in the folder it runs in.
# A tree configured before its CMake files changed is configured again: the targets it knows may be gone or new.
CMAKE_FILES := shell/CMakePresets.json $(shell find shell -name CMakeLists.txt -o -name '*.cmake')
build/shell/CMakeCache.txt: $(CMAKE_FILES) | $(STAMPS)/debian
	cd shell && cmake --preset release
	@touch $@
# The other trees are named after their presets: build/dev, build/asan, build/fuzz.
build/%/CMakeCache.txt: $(CMAKE_FILES) | $(STAMPS)/debian
	cd shell && cmake --preset $*
	@touch $@

# build/tessmora and build/tessmora-webdriver. They embed dist/, so they follow every front-end build; CMake
# itself notices which files changed and does nothing when none did.
desktop-shell: build/shell/CMakeCache.txt dist/index.html $(PAGE_SCRIPTS)
	cd shell && cmake --build --preset release

# Test only: a front end (e2e/desktop/pages, with the test kit's page code) that runs the real pipeline inside the
# shell, and build/tessmora-test-pages, the WebDriver build that embeds it. It builds after desktop-shell because
# both use the one CMake tree, which two builds at once would corrupt.
DESKTOP_TEST_PAGES_SOURCES := $(shell find e2e/desktop/pages testkit/in-page -type f 2>/dev/null)

build/desktop-test-pages/index.html: $(FRONTEND_SOURCES) $(DESKTOP_TEST_PAGES_SOURCES) $(WASM_MODULES) $(STAMPS)/npm
	$(NPX) vite build e2e/desktop/pages --config vite.config.ts --outDir $(CURDIR)/build/desktop-test-pages \
		--emptyOutDir

desktop-test-shell: desktop-shell build/desktop-test-pages/index.html
	cd shell && cmake --build --preset test-pages

run: deps desktop-shell
	bash scripts/run-shell.sh ./build/tessmora

# The Debian package of the release build, build/tessmora_<version>_<arch>.deb, made by CPack from the shell's
# install rules.
package: desktop-shell
	rm -f build/shell/package/*.deb
	cd build/shell && cpack -G DEB
	cp build/shell/package/*.deb build/

# Development mode: the Vite dev server and a debug build of the shell (build/dev/tessmora, developer tools on)
# that loads the page from it. Only this build knows the address, which its preset names; the server takes the
# port from the configured tree.
DEV_SERVER_PORT = $(lastword $(subst :, ,$(shell sed -n 's/^TESSMORA_DEVELOPMENT_SERVER:STRING=//p' \
	build/dev/CMakeCache.txt)))
dev: deps dist/index.html $(PAGE_SCRIPTS) build/dev/CMakeCache.txt
	cd shell && cmake --build --preset dev
	bash scripts/run-dev.sh $(DEV_SERVER_PORT) build/dev/tessmora

# The web app: dist/ published on this machine with Vite's static server, for a browser to open and install.
serve: deps dist/index.html
	$(NPX) vite preview --host 127.0.0.1 --port 4173 --strictPort

test: deps check test-shell-logic dist/index.html test-typecheck test-unit test-browser test-wasm test-shell test-fuzz \
	test-desktop

# The house's layout, checked rather than reviewed: clang-format (.clang-format) on every C++ file, Prettier
# (.prettierrc.json) on the TypeScript and JavaScript.
check: $(STAMPS)/npm
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')
	$(NPX) prettier --check --log-level warn '**/*.{ts,tsx,mjs,js}'

# The offline cache script runs in a service worker and is checked against that global scope on its own.
test-typecheck: $(STAMPS)/npm
	$(NPX) tsc --noEmit -p .
	$(NPX) tsc --noEmit -p web/offline-cache

test-unit: $(STAMPS)/npm
	$(NPX) vitest run --project unit

# The studio's browser tests drive the built dist/ as it is published; they and the module tests load the
# WebAssembly modules from build/webp and build/pixels.
test-browser: $(STAMPS)/npm dist/index.html $(WASM_MODULES)
	$(NPX) vitest run --project browser

test-wasm: $(STAMPS)/npm $(WASM_MODULES)
	$(NPX) vitest run --project wasm

# The shell's logic tests need Debian's packages alone (no npm, no Emscripten, no dist/), so `make test` runs them
# before the front end and the WebAssembly modules are built; the rest test what the executables embed.
test-shell-logic: build/shell/CMakeCache.txt
	cd shell && cmake --build --preset logic-tests
	cd shell && ctest --preset logic

test-shell: test-shell-logic desktop-shell
	cd shell && ctest --preset built-assets

# Real photos from Debian's wallpaper package, which the desktop studio test hands to the studio.
build/test-photos/root: | $(STAMPS)/npm
	node scripts/run-ts.mjs e2e/desktop/fetch-photos.ts

test-desktop: desktop-test-shell build/test-photos/root | ordinary-user
	/usr/bin/python3 -m unittest discover -s e2e/desktop -p 'test_*.py'

# The WebP stress: real photos of 8 MP and more from Debian's wallpaper packages, 72 conversions in the shell and as
# many in Chromium; too long for `make test`, so CI runs it as a target of its own. The batch benchmarks convert the
# same photos.
$(STAMPS)/stress-photos: scripts/fetch-stress-photos.sh | $(STAMPS)/debian
	bash scripts/fetch-stress-photos.sh build/stress-photos
	@mkdir -p $(STAMPS) && touch $@

# The two halves run side by side: each keeps about one core busy, and together they take the time of the longer.
stress: deps desktop-test-shell $(WASM_MODULES) $(STAMPS)/stress-photos
	$(NPX) vitest run --project stress > build/stress-chromium.log 2>&1 & chromium=$$!; \
	/usr/bin/python3 -m unittest discover -s e2e/desktop -p 'stress_*.py'; shell=$$?; \
	wait $$chromium; chromium=$$?; cat build/stress-chromium.log; test $$shell -eq 0 -a $$chromium -eq 0

# The shell's libFuzzer targets (shell/fuzz, built with clang into build/fuzz): a few seconds each in `make test`,
# FUZZ_SECONDS each with `make fuzz`.
FUZZ_SECONDS ?= 300
test-fuzz: dist/index.html $(PAGE_SCRIPTS) build/fuzz/CMakeCache.txt
	bash scripts/run-fuzzers.sh 5

fuzz: dist/index.html $(PAGE_SCRIPTS) build/fuzz/CMakeCache.txt
	bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

# The shell built with AddressSanitizer and UndefinedBehaviorSanitizer into build/asan (the asan preset): its
# GoogleTests, then the desktop suite against its executables. Sanitizer reports go to build/asan/reports; any
# report fails the run. Leaks are looked for in the GoogleTests only: GTK and WebKit keep memory until exit on
# purpose. The preset builds without the vptr check: JavaScriptCore, built without type information, calls the C++
# library's shared_ptr code, which the executable's instrumented copy can stand in for; its check then fails on
# JavaScriptCore's own objects and ends the shell.
asan-shell: dist/index.html $(PAGE_SCRIPTS) build/desktop-test-pages/index.html build/asan/CMakeCache.txt
	cd shell && cmake --build --preset asan
	cd shell && cmake --build --preset asan-test-pages

test-asan: asan-shell | ordinary-user
	rm -rf build/asan/reports && mkdir -p build/asan/reports
	cd shell && ASAN_OPTIONS=log_path=$(CURDIR)/build/asan/reports/asan UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --preset asan
	ASAN_OPTIONS=detect_leaks=0:log_path=$(CURDIR)/build/asan/reports/asan \
		UBSAN_OPTIONS=print_stacktrace=1:log_path=$(CURDIR)/build/asan/reports/ubsan \
		TESSMORA_BINARIES=$(CURDIR)/build/asan/bin /usr/bin/python3 -m unittest discover -s e2e/desktop -p 'test_*.py'
	@if ls build/asan/reports/* >/dev/null 2>&1; then cat build/asan/reports/*; exit 1; fi
# Installs the package system-wide with apt-get (as root), starts it and removes it again. Not part of `make test`,
# which leaves the system alone; CI runs it after `make test`.
test-package: deps package
	/usr/bin/python3 -m unittest discover -s e2e/package -p 'test_*.py'

# The stress photos enlarged to just under 32 MP, for the memory benchmark.
build/bench-large-photos/photos.txt: bench/make-large-photos.sh $(STAMPS)/stress-photos
	bash bench/make-large-photos.sh build/stress-photos build/bench-large-photos

# The launch benchmark's two programs: the bare web view it measures against and the watch on the screen.
build/bench/minimal-webview: bench/minimal-webview.cpp | $(STAMPS)/debian
	@mkdir -p build/bench
	g++ -std=c++23 -O2 $< -o $@ $$(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)

build/bench/paint-watch: bench/paint-watch.cpp | $(STAMPS)/debian
	@mkdir -p build/bench
	g++ -std=c++23 -O2 $< -o $@ $$(pkg-config --cflags --libs x11)

bench: deps desktop-test-shell $(WASM_MODULES) $(STAMPS)/stress-photos build/bench-large-photos/photos.txt \
	build/bench/minimal-webview build/bench/paint-watch
	node scripts/run-ts.mjs bench/header-reader.ts
	node scripts/run-ts.mjs bench/completeness.ts
	node scripts/run-ts.mjs bench/zip-writer.ts
	node scripts/run-ts.mjs bench/webp-encode.ts
	node scripts/run-ts.mjs bench/read-back.ts
	node scripts/run-ts.mjs bench/output-quality.ts
	node scripts/run-ts.mjs bench/batch.ts chromium
	node scripts/run-ts.mjs bench/batch.ts shell
	node scripts/run-ts.mjs bench/preview-pan.ts
	/usr/bin/python3 -m bench.shell_pan
	/usr/bin/python3 -m bench.shell_launch
	/usr/bin/python3 -m bench.shell_write

# Mutation testing of the logic modules (Stryker over the unit tests): each line is broken on purpose, and a
# test must go red. Not part of `make test`: it runs for a long while.
mutation: $(STAMPS)/npm
	$(NPX) stryker run

clean:
	rm -rf build dist
