# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test clean format format-check

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/kivo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# The C++ sources in the repository's clang-format style: `make format` rewrites them in
# place, `make format-check` (run by .ci/run) only says which differ. One list serves both.
CXX_SOURCES = find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z

format:
	@$(CXX_SOURCES) | xargs -0 clang-format -i

format-check:
	@$(CXX_SOURCES) | xargs -0 clang-format --dry-run -Werror

# make install PREFIX=<dir>: the programs, desktop entry, icons and manual pages.
PREFIX ?= /usr/local
.PHONY: install package
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# make package: $(BUILD)/kivo_<version>_<arch>.deb, for `apt install ./kivo_*.deb`.
package: build
	cmake --build $(BUILD) --target package
