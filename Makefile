# The two developer commands: `make run` builds and starts the program, `make test`
# builds and runs the whole test suite. Both set the machine up first.
.PHONY: run test
run:
	bash tools/run.sh
test:
	bash tools/run-tests.sh
