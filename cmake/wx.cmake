# wxWidgets as an imported target, and a precompiled header of the wx headers
# that every GUI target reuses.
add_library(wx_gui INTERFACE)
target_include_directories(wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_gui INTERFACE ${wxWidgets_LIBRARIES})

# One precompiled header, built once and reused by every target that calls this.
add_library(wx_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/wx_pch.cpp)
target_link_libraries(wx_pch PUBLIC wx_gui)
set(SORV_WX_PCH_HEADERS <wx/wx.h> <wx/docview.h> <wx/config.h>
  <wx/dcbuffer.h> <wx/listctrl.h> <wx/propdlg.h> <wx/clipbrd.h> <wx/grid.h>
  <vector> <string> <memory> <algorithm> <cmath> <filesystem>)
target_precompile_headers(wx_pch PRIVATE ${SORV_WX_PCH_HEADERS})

function(sorv_use_wx_pch target)
  target_link_libraries(${target} PUBLIC wx_gui)
  target_precompile_headers(${target} REUSE_FROM wx_pch)
endfunction()

# The same header built with every text conversion to and from wxString made
# explicit (wxNO_IMPLICIT_WXSTRING_ENCODING). A precompiled header keeps the
# macros it was built with, so a target that defines it must reuse this one:
# at the end of configuration each such target is moved over to it (and a
# target reusing another header <name> to <name>_explicit).
add_library(wx_pch_explicit STATIC ${CMAKE_SOURCE_DIR}/cmake/wx_pch.cpp)
target_link_libraries(wx_pch_explicit PUBLIC wx_gui)
target_compile_definitions(wx_pch_explicit PRIVATE wxNO_IMPLICIT_WXSTRING_ENCODING)
target_precompile_headers(wx_pch_explicit PRIVATE ${SORV_WX_PCH_HEADERS})

function(sorv_wx_pch_follow_definitions dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    if(reuse AND TARGET ${reuse}_explicit AND "wxNO_IMPLICIT_WXSTRING_ENCODING" IN_LIST defs)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${reuse}_explicit)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    sorv_wx_pch_follow_definitions(${sub})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL sorv_wx_pch_follow_definitions ${CMAKE_SOURCE_DIR})
