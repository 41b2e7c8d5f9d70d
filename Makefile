# make run   — install what is missing, build, prepare build/app/ and start the program
# make test  — install what is missing, build the tests with sanitizers and run them
# make bench — install what is missing, build and run the benchmarks
.PHONY: deps app run test bench clean

JOBS ?= $(shell nproc)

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
	QT_QPA_PLATFORM=offscreen build/bench/bench/kvarton-bench

clean:
	rm -rf build
