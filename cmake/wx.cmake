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
