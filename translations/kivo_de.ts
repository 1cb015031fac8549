<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>gui::BalanceCharts</name>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="74"/>
        <source>C&amp;hart:</source>
        <translation>&amp;Diagramm:</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="82"/>
        <source>Previo&amp;us</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="86"/>
        <source>&amp;Next</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="88"/>
        <source>Sa&amp;ve Chart...</source>
        <translation>Diagramm s&amp;peichern …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="319"/>
        <source>No classes</source>
        <translation>Keine Klassen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="320"/>
        <source>Classes %1-%2 of %3</source>
        <translation>Klassen %1–%2 von %3</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="366"/>
        <source>%1: not carried</source>
        <translation>%1: nicht getragen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="367"/>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="371"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/BalanceCharts.cpp" line="388"/>
        <source>SVG Picture (*.svg);;PNG Picture (*.png)</source>
        <translation>SVG-Bild (*.svg);;PNG-Bild (*.png)</translation>
    </message>
</context>
<context>
    <name>gui::ClassTable</name>
    <message>
        <location filename="../src/gui/editor/ClassTable.cpp" line="73"/>
        <source>%1 (no enabled grenade)</source>
        <translation>%1 (keine aktive Granate)</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ClassTable.cpp" line="74"/>
        <source>%1 (no enabled weapon)</source>
        <translation>%1 (keine aktive Waffe)</translation>
    </message>
</context>
<context>
    <name>gui::DataControl</name>
    <message>
        <location filename="../src/gui/app/DataControl.cpp" line="45"/>
        <source>First row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/gui/app/DataControl.cpp" line="46"/>
        <source>Previous row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/gui/app/DataControl.cpp" line="53"/>
        <source>Next row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/gui/app/DataControl.cpp" line="55"/>
        <source>Last row</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>gui::charts</name>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="94"/>
        <source>Ammunition limit</source>
        <translation>Munitionslimit</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="95"/>
        <source>Limit</source>
        <translation>Limit</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="135"/>
        <location filename="../src/gui/editor/ChartRender.cpp" line="174"/>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="155"/>
        <source>Weapon slot</source>
        <translation>Waffenslot</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="159"/>
        <source>Grenade slot</source>
        <translation>Granatenslot</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="187"/>
        <source>Weapon or grenade</source>
        <translation>Waffe oder Granate</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="513"/>
        <source>The chart cannot be written to %1: %2</source>
        <translation>Das Diagramm kann nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="522"/>
        <source>Health, Armor and Speed</source>
        <translation>Gesundheit, Rüstung und Tempo</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="524"/>
        <source>Ammunition Limits</source>
        <translation>Munitionslimits</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="526"/>
        <source>Weapons and Grenades</source>
        <translation>Waffen und Granaten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="626"/>
        <source>The chart cannot be written to %1: the name must end in .svg or .png, which say the picture&apos;s format.</source>
        <translation>Das Diagramm kann nicht nach %1 geschrieben werden: Der Name muss auf .svg oder .png enden, die das Bildformat angeben.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="635"/>
        <location filename="../src/gui/editor/ChartRender.cpp" line="636"/>
        <source>a chart</source>
        <translation>ein Diagramm</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="649"/>
        <source>the picture could not be drawn</source>
        <translation>das Bild konnte nicht gezeichnet werden</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/ChartRender.cpp" line="661"/>
        <source>The chart was written to %1, but %2.</source>
        <translation>Das Diagramm wurde nach %1 geschrieben, aber %2.</translation>
    </message>
</context>
<context>
    <name>gui::frmClasses</name>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="50"/>
        <source>ZN KIVO 1 - Class Configuration</source>
        <translation>ZN KIVO 1 – Klassenkonfiguration</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="53"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="57"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="59"/>
        <source>Delete Class</source>
        <translation>Klasse löschen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="96"/>
        <source>The class editor cannot open: the stores are not open.</source>
        <translation>Der Klasseneditor kann nicht öffnen: Die Speicher sind nicht geöffnet.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="154"/>
        <source>The configuration &apos;%1&apos; has no class %2.</source>
        <translation>Die Konfiguration &apos;%1&apos; hat keine Klasse %2.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="251"/>
        <source>No class was added: the configuration &apos;%1&apos; no longer exists; another program deleted it.</source>
        <translation>Keine Klasse hinzugefügt: Die Konfiguration &apos;%1&apos; besteht nicht mehr; ein anderes Programm hat sie gelöscht.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="257"/>
        <source>Add Class</source>
        <translation>Klasse hinzufügen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="288"/>
        <source>You should add a new class before changing any fields</source>
        <translation>Fügen Sie eine neue Klasse hinzu, bevor Sie Felder ändern</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="307"/>
        <source>No class file was written: the shown class was not stored (see the message before), and the file must hold what the window shows.</source>
        <translation>Keine Klassendatei geschrieben: Die angezeigte Klasse wurde nicht gespeichert (siehe die Meldung davor), und die Datei muss enthalten, was das Fenster zeigt.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="318"/>
        <source>Exporting &apos;%1&apos;...</source>
        <translation>&apos;%1&apos; wird exportiert …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClasses.cpp" line="331"/>
        <source>Class file</source>
        <translation>Klassendatei</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="63"/>
        <source>&amp;Weapons</source>
        <translation>&amp;Waffen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="64"/>
        <source>&amp;Grenades</source>
        <translation>&amp;Granaten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="65"/>
        <source>&amp;Items</source>
        <translation>G&amp;egenstände</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="66"/>
        <source>A&amp;mmo Limits</source>
        <translation>&amp;Munitionslimits</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="67"/>
        <source>&amp;Special</source>
        <translation>&amp;Spezial</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="118"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="120"/>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="122"/>
        <source>Save &amp;Unprotected...</source>
        <translation>&amp;Ungeschützt speichern …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="154"/>
        <source>Class Def</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="155"/>
        <source>&amp;Add  Class</source>
        <translation>Klasse &amp;hinzufügen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="157"/>
        <source>&amp;Delete Class</source>
        <translation>Klasse &amp;löschen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="198"/>
        <source>(Note: Use File Menu To Export to Class File)</source>
        <translation>(Hinweis: Export in eine Klassendatei über das Menü Datei)</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmClassesForm.cpp" line="265"/>
        <source>%1: Blaster</source>
        <translation>%1: Blaster</translation>
    </message>
</context>
<context>
    <name>gui::frmOverview</name>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="82"/>
        <source>ZN KIVO 1 - Class Overview</source>
        <translation>ZN KIVO 1 – Klassenübersicht</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="91"/>
        <source>Ed&amp;it</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="165"/>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="175"/>
        <source>You must select a class</source>
        <translation>Wählen Sie eine Klasse aus</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="180"/>
        <source>Another program changed the classes: they are read again once this cell is stored.</source>
        <translation>Ein anderes Programm hat die Klassen geändert: Sie werden neu gelesen, sobald diese Zelle gespeichert ist.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="186"/>
        <source>The class overview cannot open: the stores are not open.</source>
        <translation>Die Klassenübersicht kann nicht öffnen: Die Speicher sind nicht geöffnet.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="220"/>
        <source>The overview will not follow the changes of other programs (open it again to see them): %1</source>
        <translation>Die Übersicht folgt den Änderungen anderer Programme nicht (öffnen Sie sie erneut, um sie zu sehen): %1</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/gui/editor/frmOverview.cpp" line="313"/>
        <source>%n classes</source>
        <translation>
            <numerusform>%n Klasse</numerusform>
            <numerusform>%n Klassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../src/gui/editor/frmOverview.cpp" line="314"/>
        <source>Showing %1 of %n classes</source>
        <translation>
            <numerusform>%1 von %n Klasse angezeigt</numerusform>
            <numerusform>%1 von %n Klassen angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="316"/>
        <source>%1, reading more...</source>
        <translation>%1, weitere werden gelesen …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="327"/>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="76"/>
        <source>Pro&amp;blems:</source>
        <translation>Prob&amp;leme:</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="330"/>
        <source>Pro&amp;blems: none</source>
        <translation>Prob&amp;leme: keine</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="331"/>
        <source>Pro&amp;blems: %1</source>
        <translation>Prob&amp;leme: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="421"/>
        <source>Set for Selected</source>
        <translation>Für Auswahl setzen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="452"/>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="464"/>
        <source>CSV Files (*.csv);;All Files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="485"/>
        <source>a CSV file</source>
        <translation>eine CSV-Datei</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="485"/>
        <source>a CSV export</source>
        <translation>ein CSV-Export</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="496"/>
        <source>The CSV file %1 could not be written: %2</source>
        <translation>Die CSV-Datei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="498"/>
        <source>The CSV file %1 was written, but %2.</source>
        <translation>Die CSV-Datei %1 wurde geschrieben, aber %2.</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.cpp" line="500"/>
        <source>CSV file</source>
        <translation>CSV-Datei</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverview.h" line="110"/>
        <source>Edit Cell</source>
        <translation>Zelle bearbeiten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="29"/>
        <source>Config Name:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="33"/>
        <source>Config Name</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="38"/>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="41"/>
        <source>class name or model</source>
        <translation>Klassenname oder Modell</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="43"/>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="51"/>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="52"/>
        <source>&amp;Table</source>
        <translation>&amp;Tabelle</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="56"/>
        <source>B&amp;alance</source>
        <translation>B&amp;alance</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="79"/>
        <source>Problems</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="91"/>
        <source>&amp;Edit Class</source>
        <translation>Klasse b&amp;earbeiten</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="92"/>
        <source>&amp;Set for Selected...</source>
        <translation>Für Auswahl &amp;setzen …</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="93"/>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="94"/>
        <source>&amp;Paste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewForm.cpp" line="95"/>
        <source>E&amp;xport CSV...</source>
        <translation>CSV e&amp;xportieren …</translation>
    </message>
</context>
<context>
    <name>gui::frmOverviewSet</name>
    <message>
        <location filename="../src/gui/editor/frmOverviewSet.cpp" line="17"/>
        <source>Set for Selected</source>
        <translation>Für Auswahl setzen</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewSet.cpp" line="20"/>
        <source>&amp;%1 of the selected class:</source>
        <translation>&amp;%1 der ausgewählten Klasse:</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/gui/editor/frmOverviewSet.cpp" line="21"/>
        <source>&amp;%1 of the %n selected classes:</source>
        <translation>
            <numerusform>&amp;%1 der %n ausgewählten Klasse:</numerusform>
            <numerusform>&amp;%1 der %n ausgewählten Klassen:</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewSet.cpp" line="30"/>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <location filename="../src/gui/editor/frmOverviewSet.cpp" line="33"/>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>model::captions</name>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="17"/>
        <source>Config Name</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="18"/>
        <source>Config Name:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="19"/>
        <source>Class Num</source>
        <translation>Klassen-Nr.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="20"/>
        <source>Class Num:</source>
        <translation>Klassen-Nr.:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="21"/>
        <source>Class Name</source>
        <translation>Klassenname</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="22"/>
        <source>Class Name:</source>
        <translation>Klassenname:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="23"/>
        <source>Model Name</source>
        <translation>Modell</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="24"/>
        <source>Model Name:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="25"/>
        <source>Red Skin</source>
        <translation>Roter Skin</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="26"/>
        <source>Red Skin:</source>
        <translation>Roter Skin:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="27"/>
        <source>Blue Skin</source>
        <translation>Blauer Skin</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="28"/>
        <source>Blue Skin:</source>
        <translation>Blauer Skin:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="29"/>
        <source>Decoy Skin #</source>
        <translation>Decoy-Skin #</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="30"/>
        <source>Decoy Skin # (blue):</source>
        <translation>Decoy-Skin # (blau):</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="31"/>
        <source>Max Health</source>
        <translation>Max. Gesundheit</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="32"/>
        <source>Max Health:</source>
        <translation>Max. Gesundheit:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="33"/>
        <source>Max Armor</source>
        <translation>Max. Rüstung</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="34"/>
        <source>Max Armor:</source>
        <translation>Max. Rüstung:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="35"/>
        <source>Max Speed</source>
        <translation>Max. Tempo</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="36"/>
        <source>Max Speed:</source>
        <translation>Max. Tempo:</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="37"/>
        <source>Bullets</source>
        <translation>Kugeln</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="38"/>
        <source>Shells</source>
        <translation>Schrot</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="39"/>
        <source>Rockets</source>
        <translation>Raketen</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="40"/>
        <source>Grenades</source>
        <translation>Granaten</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="41"/>
        <source>Cells</source>
        <translation>Zellen</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="42"/>
        <source>Slugs</source>
        <translation>Slugs</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="43"/>
        <source>Items</source>
        <translation>Gegenstände</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="44"/>
        <source>Special</source>
        <translation>Spezial</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="45"/>
        <source>Item Mask</source>
        <translation>Gegenstandsmaske</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="46"/>
        <source>Special Mask</source>
        <translation>Spezialmaske</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="56"/>
        <source>Weapon %1</source>
        <translation>Waffe %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="57"/>
        <source>Grenade %1</source>
        <translation>Granate %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="58"/>
        <source>Item %1</source>
        <translation>Gegenstand %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Captions.cpp" line="59"/>
        <source>Special %1</source>
        <translation>Spezial %1</translation>
    </message>
</context>
<context>
    <name>model::classes</name>
    <message>
        <location filename="../src/model/editor/ClassCommands.cpp" line="42"/>
        <source>The class numbers of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassennummern von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ClassCommands.cpp" line="71"/>
        <source>The class %1 of &apos;%2&apos; cannot be read: %3</source>
        <translation>Die Klasse %1 von &apos;%2&apos; kann nicht gelesen werden: %3</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ClassCommands.cpp" line="84"/>
        <source>No class was added: the classes of &apos;%1&apos; already reach the highest class number, %2.</source>
        <translation>Keine Klasse hinzugefügt: Die Klassen von &apos;%1&apos; reichen bereits bis zur höchsten Klassennummer, %2.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ClassCommands.cpp" line="106"/>
        <source>The class %1 of &apos;%2&apos; cannot be added: %3</source>
        <translation>Die Klasse %1 von &apos;%2&apos; kann nicht hinzugefügt werden: %3</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="23"/>
        <source>The %1 cannot be read from %2: %3</source>
        <translation>Die %1 können nicht aus %2 gelesen werden: %3</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="66"/>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="68"/>
        <source>(none: 0)</source>
        <translation>(keine: 0)</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="69"/>
        <source>(not in the list: %1)</source>
        <translation>(nicht in der Liste: %1)</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="77"/>
        <source>weapons</source>
        <translation>Waffen</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="85"/>
        <source>grenades</source>
        <translation>Granaten</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="91"/>
        <source>items</source>
        <translation>Gegenstände</translation>
    </message>
    <message>
        <location filename="../src/model/editor/ReferenceLists.cpp" line="97"/>
        <source>special abilities</source>
        <translation>Spezialfähigkeiten</translation>
    </message>
</context>
<context>
    <name>model::lint</name>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="42"/>
        <source>holds no weapon.</source>
        <translation>enthält keine Waffe.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="43"/>
        <source>holds no grenade.</source>
        <translation>enthält keine Granate.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="48"/>
        <source>holds %1; the class file carries %1, which no enabled weapon has.</source>
        <translation>enthält %1; die Klassendatei trägt %1, das keine aktive Waffe hat.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="51"/>
        <source>holds %1; the class file carries %1, which no enabled grenade has.</source>
        <translation>enthält %1; die Klassendatei trägt %1, das keine aktive Granate hat.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="71"/>
        <source>is empty.</source>
        <translation>ist leer.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="81"/>
        <source>has no value; a limit must be above zero.</source>
        <translation>hat keinen Wert; ein Limit muss über null liegen.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="84"/>
        <source>is %1; a limit must be above zero.</source>
        <translation>ist %1; ein Limit muss über null liegen.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="115"/>
        <source>is the sum of the ticked rows&apos; identifiers, which is more than a 32-bit signed number can hold.</source>
        <translation>ist die Summe der Kennungen der angekreuzten Zeilen, die größer ist, als eine vorzeichenbehaftete 32-Bit-Zahl fassen kann.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="136"/>
        <source>class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="138"/>
        <source>classes %1 and %2</source>
        <translation>Klassen %1 und %2</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="182"/>
        <source>The configuration has no class.</source>
        <translation>Die Konfiguration hat keine Klasse.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="209"/>
        <source>is the name of %1 as well.</source>
        <translation>ist auch der Name von %1.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/Lint.cpp" line="234"/>
        <source>The classes of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassen von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>model::overview</name>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="53"/>
        <source>class %1%2</source>
        <translation>Klasse %1%2</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="56"/>
        <source> &quot;%1&quot;</source>
        <translation> „%1“</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="70"/>
        <source>Row %1 of the pasted text (for %2), column &quot;%3&quot;: &quot;%4&quot; cannot be stored: %5.</source>
        <translation>Zeile %1 des eingefügten Textes (für %2), Spalte „%3“: „%4“ kann nicht gespeichert werden: %5.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="102"/>
        <source>The pasted text names the column &quot;%1&quot; twice.</source>
        <translation>Der eingefügte Text nennt die Spalte „%1“ zweimal.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="111"/>
        <source>The pasted text holds no class below its line of columns.</source>
        <translation>Der eingefügte Text enthält unter seiner Spaltenzeile keine Klasse.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="116"/>
        <source>The pasted text holds %1 classes and %2 are selected: select as many classes as it holds, or paste one class onto every selected class.</source>
        <translation>Der eingefügte Text enthält %1 Klassen, und %2 sind ausgewählt: Wählen Sie so viele Klassen aus, wie er enthält, oder fügen Sie eine Klasse in jede ausgewählte Klasse ein.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="131"/>
        <source>Row %1 of the pasted text (for %2) has %3 cells, and its line of columns names %4.</source>
        <translation>Zeile %1 des eingefügten Textes (für %2) hat %3 Zellen, und seine Spaltenzeile nennt %4.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="156"/>
        <source>Row %1 of the pasted text has %2 cells, and its first row has %3: a block to paste has as many cells in each row.</source>
        <translation>Zeile %1 des eingefügten Textes hat %2 Zellen, und seine erste Zeile hat %3: Ein einzufügender Block hat in jeder Zeile gleich viele Zellen.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="167"/>
        <source>Choose the cell the pasted text begins at.</source>
        <translation>Wählen Sie die Zelle, an der der eingefügte Text beginnt.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="173"/>
        <source>The pasted text is %1 columns wide, and the table shows %2 from the current cell to its right edge.</source>
        <translation>Der eingefügte Text ist %1 Spalten breit, und die Tabelle zeigt %2 von der aktuellen Zelle bis zu ihrem rechten Rand.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="185"/>
        <source>The pasted text holds %1 rows, and the table shows %2 classes from the current one down.</source>
        <translation>Der eingefügte Text enthält %1 Zeilen, und die Tabelle zeigt %2 Klassen von der aktuellen abwärts.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="214"/>
        <source>The pasted text cannot be read: %1.</source>
        <translation>Der eingefügte Text kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewClipboard.cpp" line="219"/>
        <source>There is nothing to paste: the clipboard holds no text.</source>
        <translation>Es gibt nichts einzufügen: Die Zwischenablage enthält keinen Text.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="95"/>
        <source>&quot;%1&quot; is not one of the items</source>
        <translation>„%1“ ist keiner der Gegenstände</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="97"/>
        <source>&quot;%1&quot; is not one of the special abilities</source>
        <translation>„%1“ ist keine der Spezialfähigkeiten</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="132"/>
        <source>it must be the name of an enabled grenade or an identifier from -32768 to 32767</source>
        <translation>es muss der Name einer aktiven Granate oder eine Kennung von -32768 bis 32767 sein</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="135"/>
        <source>it must be the name of an enabled weapon or an identifier from -32768 to 32767</source>
        <translation>es muss der Name einer aktiven Waffe oder eine Kennung von -32768 bis 32767 sein</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="244"/>
        <source>&quot;%1&quot; is disabled, so its box keeps what is stored</source>
        <translation>„%1“ ist deaktiviert, daher behält sein Kästchen den gespeicherten Wert</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="262"/>
        <source>it %1</source>
        <translation>der Text %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewColumns.cpp" line="285"/>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: %3.</source>
        <translation>„%1“ kann „%2“ nicht annehmen: %3.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewModel.cpp" line="276"/>
        <source>The overview is not open.</source>
        <translation>Die Übersicht ist nicht geöffnet.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="33"/>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="53"/>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="84"/>
        <location filename="../src/model/editor/OverviewStore.cpp" line="262"/>
        <source>The classes of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassen von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="112"/>
        <location filename="../src/model/editor/OverviewStore.cpp" line="58"/>
        <source>Class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="113"/>
        <source>Class %1 &quot;%2&quot;</source>
        <translation>Klasse %1 „%2“</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewProblems.cpp" line="116"/>
        <location filename="../src/model/editor/OverviewStore.cpp" line="378"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="59"/>
        <source>class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="61"/>
        <source>Class %1 (&quot;%2&quot;)</source>
        <translation>Klasse %1 („%2“)</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="62"/>
        <source>class %1 (&quot;%2&quot;)</source>
        <translation>Klasse %1 („%2“)</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="81"/>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: another row already has this value.</source>
        <translation>„%1“ kann „%2“ nicht annehmen: Eine andere Zeile hat diesen Wert bereits.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="87"/>
        <source>&quot;%1&quot; needs a value.</source>
        <translation>„%1“ braucht einen Wert.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="89"/>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;.</source>
        <translation>„%1“ kann „%2“ nicht annehmen.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="94"/>
        <source>The row cannot be stored: %1</source>
        <translation>Die Zeile kann nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="105"/>
        <source>%1 is no longer in the configuration as it was shown: another program deleted it or gave it another number. &quot;%2&quot; was not stored.</source>
        <translation>%1 ist nicht mehr so in der Konfiguration, wie sie angezeigt wurde: Ein anderes Programm hat sie gelöscht oder umnummeriert. „%2“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="114"/>
        <source>&quot;%1&quot; of %2 has changed since it was shown: it now holds &quot;%3&quot;. &quot;%4&quot; was not stored.</source>
        <translation>„%1“ von %2 hat sich seit der Anzeige geändert: Es enthält jetzt „%3“. „%4“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="121"/>
        <source>%1 has changed since it was shown. &quot;%2&quot; was not stored.</source>
        <translation>%1 hat sich seit der Anzeige geändert. „%2“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="284"/>
        <source>The classes cannot be read: %1</source>
        <translation>Die Klassen können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="302"/>
        <location filename="../src/model/editor/OverviewStore.cpp" line="317"/>
        <source>The class cannot be read again: %1</source>
        <translation>Die Klasse kann nicht erneut gelesen werden: %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewStore.cpp" line="341"/>
        <source>The classes cannot be stored: %1</source>
        <translation>Die Klassen können nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <location filename="../src/model/editor/OverviewText.cpp" line="111"/>
        <source>the quoted cell that begins on line %1 has no closing quote</source>
        <translation>der Zelle in Anführungszeichen ab Zeile %1 fehlt das schließende Anführungszeichen</translation>
    </message>
</context>
<context>
    <name>model::refdata</name>
    <message>
        <location filename="../src/model/refdata/Usage.cpp" line="58"/>
        <source>no reference table %1</source>
        <translation>keine Referenztabelle %1</translation>
    </message>
    <message>
        <location filename="../src/model/refdata/Usage.cpp" line="69"/>
        <source>The rows of %1 cannot be read: %2</source>
        <translation>Die Zeilen von %1 können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <location filename="../src/model/refdata/Usage.cpp" line="82"/>
        <location filename="../src/model/refdata/Usage.cpp" line="98"/>
        <source>The classes cannot be read: %1</source>
        <translation>Die Klassen können nicht gelesen werden: %1</translation>
    </message>
</context>
</TS>
