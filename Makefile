# Two entry points for a fresh machine: `make demo` and `make test`. Both install what is missing.
BUILD      ?= build
TESTBUILD  ?= build/asan
JOBS       ?= $(shell nproc)
PACKAGES   := g++ cmake make pkg-config googletest libgtest-dev libgmock-dev libsqlite3-dev \
              sqlite3 nlohmann-json3-dev libcups2-dev cups cups-client cups-bsd libshp-dev \
              qt6-base-dev libxcb1-dev clang libclang-rt-14-dev python3 unicode-data libpq-dev postgresql \
              libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-arphic-uming fonts-wqy-microhei poppler-utils

.PHONY: all deps build demo test clean postgresql-db

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./scripts/demo.sh $(BUILD)

test: deps
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_FUZZERS=ON -DWERROR=ON
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The schema and the demo restaurant into an existing PostgreSQL database, reached as psql
# reaches it (PGHOST, PGUSER, ...): make postgresql-db DATABASE=restaurant [DESK_LOGIN=cashier]
postgresql-db:
	./scripts/postgresql_load.sh --demo $(if $(DESK_LOGIN),--desk-login $(DESK_LOGIN)) $(DATABASE)

clean:
	rm -rf $(BUILD)
