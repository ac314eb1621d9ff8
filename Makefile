# The two commands of the README: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS  ?= $(shell nproc)
FUZZ_SECONDS ?= 60

# Any sanitizer report fails the test run.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_ENV = ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The profile fuzzer: clang's libFuzzer, with the same sanitizers.
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# its many small files go to memory where there is room for them
FUZZ_TMPDIR = $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo $${TMPDIR:-/tmp})

.PHONY: run test test-plain test-sanitize test-fuzz build deps bench clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELPA_FUZZ=ON \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: build
	./$(BUILD)/zelpa

# The whole suite, once as built for users and once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then a minute of fuzzing the profile.
test: test-plain test-sanitize test-fuzz

test-plain: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps $(ASAN_BUILD)/CMakeCache.txt
	@cmake --build $(ASAN_BUILD) -j $(JOBS) -- --no-print-directory
	cd $(ASAN_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# New inputs go to $(FUZZ_BUILD)/corpus, the seeds in tests/fuzz/corpus stay
# as they are; an input that breaks a promise is kept in
# $(FUZZ_BUILD)/findings and fails the run: make it a row of tst_profile.
test-fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_profile -- --no-print-directory
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	@echo "Fuzzing the profile for $(FUZZ_SECONDS) s"
	@cd $(FUZZ_BUILD) && TMPDIR=$(FUZZ_TMPDIR) $(SANITIZE_ENV) ./tests/fuzz/fuzz_profile \
		-max_total_time=$(FUZZ_SECONDS) -timeout=10 -artifact_prefix=findings/ \
		corpus $(CURDIR)/tests/fuzz/corpus > fuzz.log 2>&1; \
	status=$$?; grep -E "^Done" fuzz.log; \
	if [ $$status -ne 0 ]; then grep -m 5 -E "broken promise|ERROR|SUMMARY" fuzz.log; tail -n 40 fuzz.log; \
		echo "The fuzzer found a broken promise: the input is in $(FUZZ_BUILD)/findings"; exit 1; fi

# Not part of the tests: it measures and prints, and never fails on time.
# The photos it makes are kept in $(BUILD)/bench/bench-photos for later runs.
bench: build
	./$(BUILD)/bench/zelpa_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
