# The training run of a profile-guided build (see pgo.cmake): the example's walk over a generated
# report and over the samples, by the instrumented programs in BIN, into a fresh PROFILE.
#   cmake -DBIN=... -DPROFILE=... -P pgo_train.cmake
file(REMOVE_RECURSE ${PROFILE})
# The training's own registry, so that the user's keeps no trace of the instrumented modules.
set(ENV{TABULON_REGISTRY} ${BIN}/training-registry)
file(REMOVE $ENV{TABULON_REGISTRY})
set(report ${BIN}/training-report.xml)
execute_process(COMMAND ${BIN}/tabulon_example --generate 20000 ${report} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${BIN}/tabulon_example ${report} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${BIN}/tabulon_example OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
