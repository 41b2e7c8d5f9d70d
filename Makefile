# make run   — install what is missing, build, prepare build/app/ and start the program
# make test  — install what is missing, build the tests with sanitizers and run them
# make bench — install what is missing, build and run the benchmarks (CHEQUES=1000000: a register
#              of that size; above 200000 only the list, start-up and memory)
# make fuzz  — fuzz the XLSX reader for FUZZ_TIME seconds (needs clang++)
# make windows      — cross-build for 64-bit Windows: build/windows/KVARTON-<version>-windows-x64.zip
#                     and its installer KVARTON-<version>-setup.exe
#                     (the first run builds Qt and the libraries for Windows: an hour or more)
# make test-windows — the same with the test programs, run under Wine, then a smoke run of the zip
#                     and the installer's install, upgrade and uninstall under Wine
.PHONY: deps app run test bench fuzz clean windows test-windows

JOBS ?= $(shell nproc)
VERSION := $(shell sed -n 's/^project.kvarton VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

deps:
	@scripts/install-deps.sh

app: deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARTON_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)
	@scripts/stage-app.sh build/release build/app

run: app
	cd build/app && ./kvarton

test: deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVARTON_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARTON_TESTS=OFF -DKVARTON_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	QT_QPA_PLATFORM=offscreen build/bench/bench/kvarton-bench $(CHEQUES)

windows: deps
	@scripts/windows-build.sh

test-windows: deps
	@TESTS=ON scripts/windows-build.sh
	cd build/windows/build && ctest --output-on-failure -j $(JOBS)
	@scripts/windows-smoke.sh
	@scripts/windows-installer-test.sh build/windows/KVARTON-$(VERSION)-windows-x64/KVARTON $(VERSION)

FUZZ_TIME ?= 60

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz treba clang++: apt-get install clang"; exit 1; }
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKVARTON_SANITIZE=ON -DKVARTON_FUZZ=ON -DKVARTON_TESTS=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target xlsxreader_fuzz
	@mkdir -p build/fuzz/corpus build/fuzz/crashes
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build/fuzz/xlsxreader_fuzz \
	  -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	  -artifact_prefix=build/fuzz/crashes/ \
	  build/fuzz/corpus tests/data/xlsx/malformed tests/data/xlsx

clean:
	rm -rf build
