# The two commands a new user types: `make run` and `make test`. Both install what is missing first.
# CXX chooses the compiler (g++ unless given, e.g. `make test CXX=clang++`); a compiler other
# than g++ builds in folders of its own, so that switching never rebuilds the other's tree.
JOBS       ?= $(shell nproc)
ifeq ($(origin CXX),default)
CXX        := g++
endif
COMPILER   := $(notdir $(CXX))
SUFFIX     := $(if $(filter g++,$(COMPILER)),,-$(COMPILER))
TEST_DIR   := build/test$(SUFFIX)
RUN_DIR    := build/release$(SUFFIX)
BENCH_DIR  := build/bench$(SUFFIX)
CMAKE_GEN  := -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache $(if $(SUFFIX),-DCMAKE_CXX_COMPILER=$(CXX))
EXAMPLE    := examples/Example.pxp

.PHONY: deps run test bench clang-check clean

deps:
	@bash scripts/install-deps $(COMPILER)

run: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_DIR) -j $(JOBS) --target pluvexis
	@# The program opens a copy, so the example in the source tree never changes.
	cp -u $(EXAMPLE) $(RUN_DIR)/
	$(RUN_DIR)/pluvexis $(RUN_DIR)/$(notdir $(EXAMPLE))

test: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DPLUVEXIS_SANITIZE=ON -DPLUVEXIS_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DPLUVEXIS_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

# Whether clang++ takes every source, test and benchmark file (-fsyntax-only, in parallel).
clang-check:
	JOBS=$(JOBS) bash scripts/clang-syntax-check

clean:
	rm -rf build
