# The developer commands: `make run` builds and starts the program, `make test` builds
# and runs the whole test suite, `make dist` builds the zip a Windows user downloads
# (dist/). Each sets the machine up first.
.PHONY: run test dist
run:
	bash tools/run.sh
test:
	bash tools/run-tests.sh
dist:
	bash tools/dist.sh
