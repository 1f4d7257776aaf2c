# Installed data: the readable sources of data/sources are turned into the
# catalogues, lists and binary templates that the program reads, in
# ${CMAKE_BINARY_DIR}/data, by a small generator that uses the core's codecs.
add_executable(generer_donnees ${CMAKE_SOURCE_DIR}/tools/generer_donnees.cpp)
target_link_libraries(generer_donnees PRIVATE tarvo_core)

file(GLOB SOURCES_DONNEES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/sources/*)
set(DONNEES_GENEREES ${CMAKE_BINARY_DIR}/data)
set(TEMOIN_DONNEES ${CMAKE_BINARY_DIR}/donnees.generees)
add_custom_command(
  OUTPUT ${TEMOIN_DONNEES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DONNEES_GENEREES}
  COMMAND generer_donnees ${CMAKE_SOURCE_DIR}/data/sources ${DONNEES_GENEREES}
  COMMAND ${CMAKE_COMMAND} -E touch ${TEMOIN_DONNEES}
  DEPENDS generer_donnees ${SOURCES_DONNEES}
  COMMENT "Génération des catalogues et des modèles de dossier"
  VERBATIM)
add_custom_target(donnees_tarvo ALL DEPENDS ${TEMOIN_DONNEES})
add_dependencies(tarvo donnees_tarvo)

install(DIRECTORY ${DONNEES_GENEREES}/ DESTINATION share/tarvo)
