# Hardening for every build, as Debian builds its packages: stack protector, position-independent
# executables, full RELRO with immediate binding, and the checked libc functions of FORTIFY_SOURCE.
# FORTIFY needs the optimiser (at -O0 it only warns) and hides calls from the sanitizers'
# interceptors, so it is left out of unoptimised, sanitized and fuzzing builds.
# The static libraries are only ever linked into the programs, so -fPIE suits them too.
add_compile_options(-fPIE -fstack-protector-strong)
add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
if(NOT KELVARA_SANITIZE AND NOT KELVARA_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
