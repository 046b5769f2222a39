# Checks the dynamic symbol table of the built library (cmake -DNM=... -DLIBRARY=... -P):
# every member of LatticeNBModel that hosts call and the marker under its plain name are
# exported, and no other function of the library's own is: its strong text symbols all belong to
# the five exported classes or are the marker.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE raw RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
if(NOT raw MATCHES "(^|\n)[0-9a-fA-F]+ T MORVANE_ZEPH3_INTERNAL_LatticeModel(\n|$)")
  message(FATAL_ERROR "MORVANE_ZEPH3_INTERNAL_LatticeModel is not exported under its plain name")
endif()

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE demangled)
set(edge "boost::detail::edge_desc_impl<boost::undirected_tag, unsigned long> const&")
set(required
    "LatticeNBModel::LatticeNBModel()"
    "LatticeNBModel::~LatticeNBModel()"
    "LatticeNBModel::Accept(LatticeNBModelConstVisitor&) const"
    "LatticeNBModel::operator[](unsigned long const&)"
    "LatticeNBModel::operator[](unsigned long const&) const"
    "LatticeNBModel::operator[](${edge})"
    "LatticeNBModel::operator[](${edge}) const"
    "LatticeNBModel::AddNode(double, double, double, unsigned int)"
    "LatticeNBModel::AddBeam(unsigned int, unsigned int, unsigned int, double, double)"
    "LatticeNBModel::GetNodeFromId(unsigned int) const"
    "LatticeNBModel::GetBeamFromNodeIds(unsigned int, unsigned int) const"
    "LatticeNBModel::GetNodes() const"
    "LatticeNBModel::GetNodes(${edge}) const"
    "LatticeNBModel::GetBeams() const"
    "LatticeNBModel::GetOutEdges(unsigned long const&) const"
    "LatticeNBModel::GetOutEdgesById(unsigned int) const"
    "LatticeNBModel::GetAdjacentNodes(unsigned long const&) const"
    "LatticeNBModel::GetAdjacentNodesById(unsigned int) const"
    "LatticeNBModel::NumNodes() const"
    "LatticeNBModel::NumBeams() const"
    "LatticeNBModel::NodeSupId() const"
    "LatticeNBModel::BeamSupId() const"
    "LatticeNBModel::GetMinRadius() const"
    "LatticeNBModel::GetMaxRadius() const"
    "LatticeNBModel::GetBoundingBox(double (&) [3], double (&) [3]) const"
    "LatticeNBModel::SetMinRadius(double)"
    "LatticeNBModel::GetNbConnectedComponents(int*&, int*&) const"
    "LatticeNBModel::GetNbConnectedComponents() const"
    "vtable for LatticeNBModel"
    "typeinfo for LatticeNBModel")
string(REPLACE "\n" ";" lines "${demangled}")
set(missing "")
foreach(symbol IN LISTS required)
  set(found FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
    if(name STREQUAL symbol)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND missing "\n  ${symbol}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported:${missing}")
endif()

set(stray "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ T (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^(LatticeNBModel|LatticePatternNBModel|LatticeNBModelConstVisitor|LatticeNBModelTypeVisitor|LatticeStreamServices)::"
       AND NOT name STREQUAL "MORVANE_ZEPH3_INTERNAL_LatticeModel")
      string(APPEND stray "\n  ${name}")
    endif()
  endif()
endforeach()
if(stray)
  message(FATAL_ERROR "functions exported beyond the five classes and the marker:${stray}")
endif()
