# Programmer errors (ENG_ASSERT) stop the engine tests at once.
target_compile_definitions(${TEST_TARGET} PRIVATE ENG_ABORT_ON_ASSERT)
