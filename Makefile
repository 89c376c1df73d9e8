# Two entry points for a fresh machine: `make demo` and `make test`. Both install what is missing.
BUILD      ?= build
TESTBUILD  ?= build/asan
JOBS       ?= $(shell nproc)
# What the demo needs: the compiler and build tools, the libraries the programs link, and the
# tools scripts/demo.sh runs (sqlite3, a print scheduler with lpadmin, poppler-utils, the fonts).
DEMO_PACKAGES := g++ cmake make pkg-config libsqlite3-dev sqlite3 nlohmann-json3-dev libcups2-dev cups \
              cups-client libshp-dev qt6-base-dev libxcb1-dev python3 libpq-dev \
              libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-arphic-uming fonts-wqy-microhei poppler-utils
# What only the tests need on top: GoogleTest, clang for the fuzzers, the Unihan readings, the
# PostgreSQL server the tests start privately, abidw and abidiff for the library's binary interface.
TEST_PACKAGES := $(DEMO_PACKAGES) googletest libgtest-dev libgmock-dev clang libclang-rt-14-dev \
              unicode-data postgresql cups-bsd abigail-tools

.PHONY: all deps demo-deps build demo test clean postgresql-db

all: build

# install-missing <packages>: apt-get installs those not installed yet.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(TEST_PACKAGES))

demo-deps:
	$(call install-missing,$(DEMO_PACKAGES))

# The programs, the library and the two benches (zentor_bench, tollmere_bench): no test or
# fuzzer is configured or built.
build: demo-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD)

test: deps
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DSANITIZE=ON -DBUILD_FUZZERS=ON -DWERROR=ON
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The schema and the demo restaurant into an existing PostgreSQL database, reached as psql
# reaches it (PGHOST, PGUSER, ...): make postgresql-db DATABASE=restaurant [DESK_LOGIN=cashier]
postgresql-db:
	./scripts/postgresql_load.sh --demo $(if $(DESK_LOGIN),--desk-login $(DESK_LOGIN)) $(DATABASE)

clean:
	rm -rf $(BUILD)
