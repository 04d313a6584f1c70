# The pieces of the notification-area feature: the shared question, the double-start window,
# the tray icon with its menu, and the program's icon.
target_sources(merkos_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trueckfragedialog.cpp ${CMAKE_CURRENT_LIST_DIR}/trueckfragedialog.h
    ${CMAKE_CURRENT_LIST_DIR}/tdoppelterstartinfofenster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tdoppelterstartinfofenster.h
    ${CMAKE_CURRENT_LIST_DIR}/mainmenu.cpp ${CMAKE_CURRENT_LIST_DIR}/mainmenu.h
    ${CMAKE_CURRENT_LIST_DIR}/trayicon.cpp ${CMAKE_CURRENT_LIST_DIR}/trayicon.h
)
# The target form links the resources as objects, so no Q_INIT_RESOURCE is needed in a static library.
qt_add_resources(merkos_ui merkos_icons
    PREFIX /icons
    BASE ${CMAKE_CURRENT_LIST_DIR}/icons
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos.svg
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-16.png
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-22.png
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-32.png
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-48.png
        ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-64.png
)

include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/merkos.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 32 48 64)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/merkos-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME merkos.png)
endforeach()
