<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="level" tilewidth="16" tileheight="16" tilecount="510" columns="32">
 <image source="level.png" trans="000000" width="512" height="256" />
 <tile id="476">
  <properties>
   <property name="noGraphic" type="bool" value="true" />
  </properties>
 </tile>
 <tile id="477">
  <properties>
   <property name="animation" type="int" value="0" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="11" duration="133" />
   <frame tileid="12" duration="133" />
   <frame tileid="13" duration="133" />
   <frame tileid="14" duration="133" />
  </animation>
 </tile>
 <tile id="478">
  <properties>
   <property name="animation" type="int" value="1" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="15" duration="133" />
   <frame tileid="16" duration="133" />
   <frame tileid="17" duration="133" />
   <frame tileid="18" duration="133" />
  </animation>
 </tile>
 <tile id="479">
  <properties>
   <property name="animation" type="int" value="2" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="19" duration="133" />
   <frame tileid="20" duration="133" />
   <frame tileid="21" duration="133" />
   <frame tileid="22" duration="133" />
  </animation>
 </tile>
 <tile id="480">
  <properties>
   <property name="animation" type="int" value="3" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="25" duration="133" />
   <frame tileid="26" duration="133" />
   <frame tileid="27" duration="133" />
   <frame tileid="28" duration="133" />
  </animation>
 </tile>
 <tile id="481">
  <properties>
   <property name="animation" type="int" value="4" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="29" duration="133" />
   <frame tileid="30" duration="133" />
   <frame tileid="31" duration="133" />
   <frame tileid="32" duration="133" />
  </animation>
 </tile>
 <tile id="482">
  <properties>
   <property name="animation" type="int" value="5" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="36" duration="133" />
   <frame tileid="37" duration="133" />
   <frame tileid="38" duration="133" />
   <frame tileid="39" duration="133" />
  </animation>
 </tile>
 <tile id="483">
  <properties>
   <property name="animation" type="int" value="6" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="40" duration="133" />
   <frame tileid="41" duration="133" />
   <frame tileid="42" duration="133" />
   <frame tileid="43" duration="133" />
  </animation>
 </tile>
 <tile id="484">
  <properties>
   <property name="animation" type="int" value="7" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="44" duration="133" />
   <frame tileid="45" duration="133" />
   <frame tileid="46" duration="133" />
   <frame tileid="47" duration="133" />
  </animation>
 </tile>
 <tile id="485">
  <properties>
   <property name="animation" type="int" value="8" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="48" duration="133" />
   <frame tileid="49" duration="133" />
   <frame tileid="50" duration="133" />
   <frame tileid="51" duration="133" />
  </animation>
 </tile>
 <tile id="486">
  <properties>
   <property name="animation" type="int" value="9" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="54" duration="133" />
   <frame tileid="55" duration="133" />
   <frame tileid="56" duration="133" />
   <frame tileid="57" duration="133" />
  </animation>
 </tile>
 <tile id="487">
  <properties>
   <property name="animation" type="int" value="10" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="131" duration="133" />
   <frame tileid="132" duration="133" />
   <frame tileid="133" duration="133" />
   <frame tileid="134" duration="133" />
  </animation>
 </tile>
 <tile id="488">
  <properties>
   <property name="animation" type="int" value="11" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="135" duration="133" />
   <frame tileid="136" duration="133" />
   <frame tileid="137" duration="133" />
   <frame tileid="138" duration="133" />
  </animation>
 </tile>
 <tile id="489">
  <properties>
   <property name="animation" type="int" value="12" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="169" duration="133" />
   <frame tileid="170" duration="133" />
   <frame tileid="171" duration="133" />
   <frame tileid="172" duration="133" />
  </animation>
 </tile>
 <tile id="490">
  <properties>
   <property name="animation" type="int" value="13" />
   <property name="delay" type="int" value="45" />
   <property name="animType" type="int" value="4" />
  </properties>
  <animation>
   <frame tileid="396" duration="767" />
   <frame tileid="397" duration="767" />
   <frame tileid="398" duration="767" />
   <frame tileid="308" duration="767" />
  </animation>
 </tile>
 <tile id="491">
  <properties>
   <property name="animation" type="int" value="14" />
   <property name="delay" type="int" value="45" />
   <property name="animType" type="int" value="4" />
  </properties>
  <animation>
   <frame tileid="399" duration="767" />
   <frame tileid="400" duration="767" />
   <frame tileid="401" duration="767" />
   <frame tileid="308" duration="767" />
  </animation>
 </tile>
 <tile id="492">
  <properties>
   <property name="animation" type="int" value="15" />
   <property name="delay" type="int" value="45" />
   <property name="animType" type="int" value="4" />
  </properties>
  <animation>
   <frame tileid="402" duration="767" />
   <frame tileid="403" duration="767" />
   <frame tileid="404" duration="767" />
   <frame tileid="308" duration="767" />
  </animation>
 </tile>
 <tile id="493">
  <properties>
   <property name="animation" type="int" value="16" />
   <property name="delay" type="int" value="45" />
   <property name="animType" type="int" value="4" />
  </properties>
  <animation>
   <frame tileid="405" duration="767" />
   <frame tileid="406" duration="767" />
   <frame tileid="407" duration="767" />
   <frame tileid="308" duration="767" />
  </animation>
 </tile>
 <tile id="494">
  <properties>
   <property name="animation" type="int" value="17" />
   <property name="delay" type="int" value="45" />
   <property name="animType" type="int" value="4" />
  </properties>
  <animation>
   <frame tileid="408" duration="767" />
   <frame tileid="409" duration="767" />
   <frame tileid="410" duration="767" />
   <frame tileid="308" duration="767" />
  </animation>
 </tile>
 <tile id="495">
  <properties>
   <property name="animation" type="int" value="18" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="439" duration="133" />
   <frame tileid="440" duration="133" />
   <frame tileid="441" duration="133" />
   <frame tileid="442" duration="133" />
  </animation>
 </tile>
 <tile id="496">
  <properties>
   <property name="animation" type="int" value="19" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="443" duration="133" />
   <frame tileid="444" duration="133" />
   <frame tileid="445" duration="133" />
   <frame tileid="446" duration="133" />
  </animation>
 </tile>
 <tile id="497">
  <properties>
   <property name="animation" type="int" value="20" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="447" duration="133" />
   <frame tileid="448" duration="133" />
   <frame tileid="449" duration="133" />
   <frame tileid="450" duration="133" />
  </animation>
 </tile>
 <tile id="498">
  <properties>
   <property name="animation" type="int" value="21" />
   <property name="delay" type="int" value="7" />
   <property name="animType" type="int" value="1" />
  </properties>
  <animation>
   <frame tileid="451" duration="133" />
   <frame tileid="452" duration="133" />
   <frame tileid="453" duration="133" />
   <frame tileid="454" duration="133" />
  </animation>
 </tile>
 <tile id="499">
  <properties>
   <property name="animation" type="int" value="22" />
   <property name="delay" type="int" value="3" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="461" duration="67" />
   <frame tileid="462" duration="67" />
   <frame tileid="463" duration="67" />
  </animation>
 </tile>
 <tile id="500">
  <properties>
   <property name="animation" type="int" value="23" />
   <property name="delay" type="int" value="4" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="461" duration="83" />
   <frame tileid="462" duration="83" />
   <frame tileid="463" duration="83" />
  </animation>
 </tile>
 <tile id="501">
  <properties>
   <property name="animation" type="int" value="24" />
   <property name="delay" type="int" value="8" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
  </animation>
 </tile>
 <tile id="502">
  <properties>
   <property name="animation" type="int" value="25" />
   <property name="delay" type="int" value="8" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
  </animation>
 </tile>
 <tile id="503">
  <animation>
   <frame tileid="466" duration="150" />
   <frame tileid="467" duration="150" />
   <frame tileid="468" duration="150" />
  </animation>
 </tile>
 <tile id="504">
  <properties>
   <property name="animation" type="int" value="26" />
   <property name="delay" type="int" value="8" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
   <frame tileid="308" duration="150" />
  </animation>
 </tile>
 <tile id="505">
  <properties>
   <property name="animation" type="int" value="27" />
   <property name="delay" type="int" value="9" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
  </animation>
 </tile>
 <tile id="506">
  <properties>
   <property name="animation" type="int" value="28" />
   <property name="delay" type="int" value="9" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
  </animation>
 </tile>
 <tile id="507">
  <animation>
   <frame tileid="466" duration="167" />
   <frame tileid="467" duration="167" />
   <frame tileid="468" duration="167" />
  </animation>
 </tile>
 <tile id="508">
  <properties>
   <property name="animation" type="int" value="29" />
   <property name="delay" type="int" value="9" />
   <property name="animType" type="int" value="5" />
  </properties>
  <animation>
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
   <frame tileid="308" duration="167" />
  </animation>
 </tile>
 <tile id="509">
  <properties>
   <property name="animation" type="int" value="30" />
   <property name="delay" type="int" value="4" />
   <property name="animType" type="int" value="2" />
  </properties>
  <animation>
   <frame tileid="470" duration="83" />
   <frame tileid="471" duration="83" />
   <frame tileid="472" duration="83" />
   <frame tileid="473" duration="83" />
  </animation>
 </tile>
</tileset>
