<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>gui::QtDialogs</name>
    <message numerus="yes">
        <source>... (%n more characters)</source>
        <translation>
            <numerusform>... (%n more character)</numerusform>
            <numerusform>... (%n more characters)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::RefTableWindow</name>
    <message numerus="yes">
        <source>%n classes use it</source>
        <translation>
            <numerusform>%n class uses it</numerusform>
            <numerusform>%n classes use it</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::frmOverview</name>
    <message numerus="yes">
        <source>%n classes</source>
        <translation>
            <numerusform>%n class</numerusform>
            <numerusform>%n classes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Showing %1 of %n classes</source>
        <translation>
            <numerusform>Showing %1 of %n class</numerusform>
            <numerusform>Showing %1 of %n classes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::frmOverviewSet</name>
    <message numerus="yes">
        <source>&amp;%1 of the %n selected classes:</source>
        <translation>
            <numerusform>&amp;%1 of the %n selected class:</numerusform>
            <numerusform>&amp;%1 of the %n selected classes:</numerusform>
        </translation>
    </message>
</context>
</TS>
