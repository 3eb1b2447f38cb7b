# The linker: mold, else lld, when the compiler can use it. Linking the
# sanitizer test programs is a large share of a build, and both link several
# times faster than the default. SORV_LINKER names one (bfd, gold, lld, mold),
# "default" keeps the compiler's own.
set(SORV_LINKER "" CACHE STRING "Linker given to -fuse-ld= (empty: mold, else lld, else the default)")
include(CheckLinkerFlag)
set(sorv_linker "${SORV_LINKER}")
if(sorv_linker STREQUAL "")
  foreach(candidate mold lld)
    check_linker_flag(CXX -fuse-ld=${candidate} SORV_CAN_LINK_WITH_${candidate})
    if(SORV_CAN_LINK_WITH_${candidate})
      set(sorv_linker ${candidate})
      break()
    endif()
  endforeach()
endif()
if(sorv_linker AND NOT sorv_linker STREQUAL "default")
  add_link_options(-fuse-ld=${sorv_linker})
  message(STATUS "Linking with ${sorv_linker}")
endif()
